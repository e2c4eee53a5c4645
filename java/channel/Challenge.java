package dev.tavrel.auth.channel;

import java.net.InetSocketAddress;
import java.util.StringJoiner;

/**
 * What a game server asks a joining player to have signed. Identifiers, the nonce and the keys are unpadded URL-safe
 * Base64; {@code remote} is the resolved address that the game is connected to.
 */
public record Challenge(String serverId, String connectionId, String challengeId, String nonce, String serverPublicKey,
                        String clientPublicKey, InetSocketAddress remote) {
    String toJson() {
        return new StringJoiner(",", "{", "}")
            .add(member("operation", "prove"))
            .add(member("server_id", serverId))
            .add(member("connection_id", connectionId))
            .add(member("challenge_id", challengeId))
            .add(member("nonce", nonce))
            .add(member("server_public_key", serverPublicKey))
            .add(member("client_public_key", clientPublicKey))
            .add(member("remote_host", remote.getAddress().getHostAddress()))
            .add("\"remote_port\":" + remote.getPort())
            .toString();
    }

    /** The values come from a server, which must not be able to add members of its own. */
    private static String member(String name, String value) {
        StringBuilder json = new StringBuilder("\"" + name + "\":\"");
        for (char c : value.toCharArray()) {
            if (c < ' ' || c == '"' || c == '\\')
                json.append(String.format("\\u%04x", (int) c));
            else
                json.append(c);
        }
        return json.append('"').toString();
    }
}
