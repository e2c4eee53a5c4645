package dev.tavrel.sandbox;

import dev.tavrel.auth.channel.Challenge;
import dev.tavrel.auth.channel.LauncherChannel;

import java.io.IOException;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.security.GeneralSecurityException;
import java.security.KeyPairGenerator;
import java.security.SecureRandom;
import java.util.Base64;
import java.util.List;

/**
 * Stands in for the game. It makes up a challenge as the server would, has it proved, and shows a window. What it saw
 * goes to its log as "name: value" lines. It connects to no server.
 */
public final class Game {
    private static final String SERVER_ID = "tavrelholm";

    private Game() {}

    public static void main(String[] given) throws Exception {
        List<String> arguments = List.of(given);
        String nickname = option(arguments, "--username");
        String server = option(arguments, "--quickPlayMultiplayer");
        System.out.println("nickname: " + nickname);
        System.out.println("uuid: " + option(arguments, "--uuid"));
        System.out.println("server: " + server);
        System.out.println("placeholders left: " + arguments.stream().filter(text -> text.contains("${")).count());

        boolean proved = prove(server, nickname);
        System.out.println("challenge: " + (proved ? "proved" : "refused"));

        GameWindow window = new GameWindow(nickname, proved, Game::close);
        // Without a window manager nobody can press the close button, so SIGTERM closes the game as well.
        Runtime.getRuntime().addShutdownHook(new Thread(Game::close));
        window.setVisible(true);
        System.out.println("window: open");
    }

    private static void close() {
        System.out.println("window: closed");
        Runtime.getRuntime().halt(0);
    }

    private static String option(List<String> arguments, String name) {
        int index = arguments.indexOf(name);
        if (index < 0)
            throw new IllegalArgumentException("The game needs " + name);
        return arguments.get(index + 1);
    }

    private static boolean prove(String server, String nickname) throws GeneralSecurityException, InterruptedException {
        try {
            int colon = server.lastIndexOf(':');
            var remote = new InetSocketAddress(InetAddress.getByName(server.substring(0, colon)),
                                               Integer.parseInt(server.substring(colon + 1)));
            var challenge = new Challenge(SERVER_ID, token(), token(), token(), publicKey(), publicKey(), remote);
            return LauncherChannel.fromEnvironment().prove(challenge).contains("\"nickname\":\"" + nickname + "\"");
        } catch (IOException error) {
            System.err.println(error);
            return false;
        }
    }

    private static String token() {
        byte[] bytes = new byte[32];
        new SecureRandom().nextBytes(bytes);
        return base64(bytes);
    }

    private static String publicKey() throws GeneralSecurityException {
        return base64(KeyPairGenerator.getInstance("X25519").generateKeyPair().getPublic().getEncoded());
    }

    private static String base64(byte[] bytes) {
        return Base64.getUrlEncoder().withoutPadding().encodeToString(bytes);
    }
}
