package dev.tavrel.auth.bootstrap;

import dev.tavrel.auth.channel.LaunchIdentity;
import dev.tavrel.auth.channel.LauncherChannel;

import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.time.Duration;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/** The game's main class. It asks the launcher who is playing and only then starts the mod loader. */
public final class LaunchBootstrap {
    private static final String LOADER_MAIN_CLASS = "cpw.mods.bootstraplauncher.BootstrapLauncher";
    private static final String ACCESS_TOKEN_PLACEHOLDER = "${auth_access_token}";
    /** The game insists on a token. It gets none of value: the player's session never leaves the launcher. */
    private static final String NO_ACCESS_TOKEN = "0";
    private static final int ATTEMPTS = 3;
    private static final Duration RETRY_PAUSE = Duration.ofSeconds(1);

    private LaunchBootstrap() {}

    public static void main(String[] arguments) throws Throwable {
        LaunchIdentity identity;
        try {
            identity = fetchIdentity(LauncherChannel.fromEnvironment());
        } catch (IOException error) {
            System.err.println("Tavrel launch bootstrap: " + error);
            System.exit(1);
            return;
        }
        startLoader(gameArguments(arguments, identity));
    }

    /** The launcher checks the identity with the account service first, and a failure there may be a passing one. */
    private static LaunchIdentity fetchIdentity(LauncherChannel channel) throws IOException, InterruptedException {
        for (int attempt = 1;; attempt++) {
            try {
                return channel.launchIdentity();
            } catch (IOException error) {
                if (attempt == ATTEMPTS)
                    throw error;
                Thread.sleep(RETRY_PAUSE.toMillis());
            }
        }
    }

    private static String[] gameArguments(String[] given, LaunchIdentity identity) {
        List<String> arguments = new ArrayList<>(List.of(given));
        Collections.replaceAll(arguments, ACCESS_TOKEN_PLACEHOLDER, NO_ACCESS_TOKEN);
        setOption(arguments, "--username", identity.nickname());
        setOption(arguments, "--uuid", identity.gameUuid().replace("-", ""));
        setOption(arguments, "--quickPlayMultiplayer", identity.serverAddress());
        return arguments.toArray(new String[0]);
    }

    private static void setOption(List<String> arguments, String option, String value) {
        int index = arguments.indexOf(option);
        if (index < 0)
            Collections.addAll(arguments, option, value);
        else if (index + 1 < arguments.size())
            arguments.set(index + 1, value);
        else
            arguments.add(value);
    }

    /** On this thread: macOS lets only the first one open the game's window. */
    private static void startLoader(String[] arguments) throws Throwable {
        try {
            Class.forName(LOADER_MAIN_CLASS).getMethod("main", String[].class).invoke(null, (Object) arguments);
        } catch (InvocationTargetException error) {
            throw error.getCause();
        }
    }
}
