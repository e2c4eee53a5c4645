package dev.tavrel.sandbox;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.Map;
import java.util.TreeMap;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import java.util.zip.ZipOutputStream;

/** Stands in for the tools of the loader's installer. Like them, it fails when an input is missing. */
public final class Processor {
    private Processor() {}

    public static void main(String[] arguments) throws IOException {
        Map<String, String> options = new HashMap<>();
        for (int i = 0; i < arguments.length; i += 2)
            options.put(arguments[i], arguments[i + 1]);

        String task = options.get("--task");
        System.out.println("Task: " + task);
        switch (task) {
            case "SPLIT" -> split(options);
            case "PATCH" -> patch(options);
            default -> throw new IllegalArgumentException("Not a task for the client: " + task);
        }
    }

    /** Parts the classes of the client from its resources. */
    private static void split(Map<String, String> options) throws IOException {
        System.out.println("Mappings: " + Files.size(Path.of(options.get("--srg"))) + " bytes");
        Map<String, byte[]> classes = read(options.get("--input"));
        Map<String, byte[]> resources = new TreeMap<>(classes);
        classes.keySet().removeIf(name -> !name.endsWith(".class"));
        resources.keySet().removeAll(classes.keySet());
        write(options.get("--slim"), classes);
        write(options.get("--extra"), resources);
    }

    private static void patch(Map<String, String> options) throws IOException {
        Map<String, byte[]> entries = read(options.get("--clean"));
        entries.put("patch.bin", Files.readAllBytes(Path.of(options.get("--apply"))));
        write(options.get("--output"), entries);
    }

    private static Map<String, byte[]> read(String jar) throws IOException {
        Map<String, byte[]> entries = new TreeMap<>();
        try (ZipFile zip = new ZipFile(jar)) {
            for (ZipEntry entry : zip.stream().toList())
                entries.put(entry.getName(), zip.getInputStream(entry).readAllBytes());
        }
        return entries;
    }

    private static void write(String jar, Map<String, byte[]> entries) throws IOException {
        Path path = Path.of(jar);
        Files.createDirectories(path.getParent());
        try (ZipOutputStream zip = new ZipOutputStream(Files.newOutputStream(path))) {
            for (Map.Entry<String, byte[]> entry : entries.entrySet()) {
                zip.putNextEntry(new ZipEntry(entry.getKey()));
                zip.write(entry.getValue());
            }
        }
    }
}
