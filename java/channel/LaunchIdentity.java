package dev.tavrel.auth.channel;

import java.io.IOException;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/** The player that the launcher started the game for, and the server that they may join, as "host:port". */
public record LaunchIdentity(String nickname, String gameUuid, String serverAddress) {
    static LaunchIdentity fromJson(String reply) throws IOException {
        if (!member(reply, "status").equals("tavrel_identity"))
            throw new IOException("The launcher's reply is no identity");
        return new LaunchIdentity(member(reply, "nickname"), member(reply, "game_uuid"), member(reply, "server_address"));
    }

    /** The reply is one compact, flat object of texts that need no escapes, so it takes no JSON library to read. */
    private static String member(String reply, String name) throws IOException {
        Matcher match = Pattern.compile("[{,]\"" + name + "\":\"([^\"\\\\]*)\"").matcher(reply);
        if (!match.find())
            throw new IOException("The launcher's reply lacks " + name);
        return match.group(1);
    }
}
