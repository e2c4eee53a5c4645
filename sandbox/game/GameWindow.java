package dev.tavrel.sandbox;

import java.awt.Color;
import java.awt.Font;
import java.awt.Frame;
import java.awt.Graphics;
import java.awt.Graphics2D;
import java.awt.RenderingHints;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;

/** A strip of grass under a sky, with the player's nickname and the outcome of the challenge. */
final class GameWindow extends Frame {
    private static final long serialVersionUID = 1;

    private final String nickname;
    private final boolean proved;

    GameWindow(String nickname, boolean proved, Runnable close) {
        super("Tavrel sandbox game");
        this.nickname = nickname;
        this.proved = proved;
        setSize(640, 360);
        setLocationRelativeTo(null);
        setBackground(new Color(0x4a7fc1));
        addWindowListener(new WindowAdapter() {
            @Override
            public void windowClosing(WindowEvent event) {
                close.run();
            }
        });
    }

    @Override
    public void paint(Graphics graphics) {
        int ground = getHeight() - 80;
        graphics.setColor(new Color(0x6b4a2f));
        graphics.fillRect(0, ground, getWidth(), 80);
        graphics.setColor(new Color(0x5d9c3a));
        graphics.fillRect(0, ground, getWidth(), 20);

        ((Graphics2D) graphics).setRenderingHint(RenderingHints.KEY_TEXT_ANTIALIASING,
                                                 RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
        graphics.setColor(Color.WHITE);
        drawCentred(graphics, nickname, 40, ground / 2);
        drawCentred(graphics, proved ? "Сессия подтверждена" : "Сессия не подтверждена", 18, ground / 2 + 44);
    }

    private void drawCentred(Graphics graphics, String text, int size, int baseline) {
        graphics.setFont(new Font(Font.SANS_SERIF, Font.BOLD, size));
        graphics.drawString(text, (getWidth() - graphics.getFontMetrics().stringWidth(text)) / 2, baseline);
    }
}
