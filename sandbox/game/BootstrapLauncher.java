package cpw.mods.bootstraplauncher;

import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/** Stands in for the mod loader: runs the sandbox's game together with the auth mod found in the mods folder. */
public final class BootstrapLauncher {
    private BootstrapLauncher() {}

    public static void main(String[] arguments) throws Exception {
        List<URL> jars = new ArrayList<>();
        jars.add(BootstrapLauncher.class.getProtectionDomain().getCodeSource().getLocation());
        try (DirectoryStream<Path> mods = Files.newDirectoryStream(Path.of("mods"), "tavrel-auth-*.jar")) {
            for (Path mod : mods)
                jars.add(mod.toUri().toURL());
        }
        // No parent: any other would hand back the copy of the game on the module path, which cannot see the mod.
        ClassLoader loader = new URLClassLoader(jars.toArray(new URL[0]), null);
        loader.loadClass("dev.tavrel.sandbox.Game").getMethod("main", String[].class).invoke(null, (Object) arguments);
    }
}
