package dev.tavrel.auth.channel;

import java.io.DataInputStream;
import java.io.IOException;
import java.net.SocketException;
import java.net.UnixDomainSocketAddress;
import java.nio.ByteBuffer;
import java.nio.channels.Channels;
import java.nio.channels.SocketChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.time.Duration;

/**
 * The game's end of the launcher's private socket. Each request takes a connection of its own, which the launcher ends
 * after ten seconds. The launcher serves ten requests a minute and never says why it refused one.
 */
public final class LauncherChannel {
    /** The launcher would not answer the request. */
    public static final class RefusedException extends IOException {
        private static final long serialVersionUID = 1;

        RefusedException() {
            super("The launcher refused the request");
        }
    }

    private static final String SOCKET_VARIABLE = "TAVREL_GAME_AUTH_SOCKET";
    private static final String REFUSAL = "{\"status\":\"rejected\",\"message\":\"Tavrel connection not authorized\"}";
    private static final int MAX_REPLY_BYTES = 16384;
    private static final byte ACKNOWLEDGEMENT = 1;
    private static final Duration SOCKET_WAIT = Duration.ofSeconds(60);
    private static final Duration SOCKET_POLL = Duration.ofMillis(20);

    private final Path socket;

    private LauncherChannel(Path socket) {
        this.socket = socket;
    }

    /** The channel of the launcher that started this process. */
    public static LauncherChannel fromEnvironment() throws IOException {
        String path = System.getenv(SOCKET_VARIABLE);
        if (path == null || path.isEmpty())
            throw new IOException("The game was not started by Tavrel Launcher");
        return new LauncherChannel(Path.of(path));
    }

    /** Who is playing. The launcher answers this once per launch, and the bootstrap is the one that asks. */
    public LaunchIdentity launchIdentity() throws IOException, InterruptedException {
        return LaunchIdentity.fromJson(exchange("{\"operation\":\"launch_identity\"}"));
    }

    /** Has a challenge of the game server signed for the player. Returns the account service's reply, as JSON. */
    public String prove(Challenge challenge) throws IOException, InterruptedException {
        return exchange(challenge.toJson());
    }

    private String exchange(String request) throws IOException, InterruptedException {
        try (SocketChannel connection = connect()) {
            writeFrame(connection, request);
            String reply = readFrame(connection);
            if (reply.equals(REFUSAL))
                throw new RefusedException();
            connection.write(ByteBuffer.wrap(new byte[] {ACKNOWLEDGEMENT}));
            return reply;
        }
    }

    /** The socket appears only after this process has started; its folder lasts as long as the launcher listens. */
    private SocketChannel connect() throws IOException, InterruptedException {
        long start = System.nanoTime();
        while (true) {
            try {
                return SocketChannel.open(UnixDomainSocketAddress.of(socket));
            } catch (SocketException error) {
                if (!Files.isDirectory(socket.getParent()) || System.nanoTime() - start > SOCKET_WAIT.toNanos())
                    throw new IOException("Tavrel Launcher is not listening", error);
                Thread.sleep(SOCKET_POLL.toMillis());
            }
        }
    }

    private static void writeFrame(SocketChannel connection, String json) throws IOException {
        byte[] body = json.getBytes(StandardCharsets.UTF_8);
        ByteBuffer frame = ByteBuffer.allocate(Integer.BYTES + body.length).putInt(body.length).put(body).flip();
        while (frame.hasRemaining())
            connection.write(frame);
    }

    private static String readFrame(SocketChannel connection) throws IOException {
        DataInputStream input = new DataInputStream(Channels.newInputStream(connection));
        int length = input.readInt();
        if (length < 0 || length > MAX_REPLY_BYTES)
            throw new IOException("The launcher's reply is too long");
        byte[] body = new byte[length];
        input.readFully(body);
        return new String(body, StandardCharsets.UTF_8);
    }
}
