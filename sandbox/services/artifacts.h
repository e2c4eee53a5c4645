#pragma once

#include "sandbox/sandbox.h"

/// What the game's publisher and the loader's repository have in common.
namespace sandbox {

/// A JSON literal of a service. Throws when it is malformed.
json::Value json_literal(std::string_view text);

/// Serves `bytes` and returns their description in a version document: url, sha1 and size.
json::Object publish_artifact(Sandbox& box, const std::string& url, std::string bytes);

/// Serves a JAR in a Maven `repository` and returns its entry for a list of libraries.
json::Object publish_library(Sandbox& box, std::string_view repository, std::string_view coordinate, std::string jar);

/// A JAR without classes that a JVM accepts on its class path and, under the name `module`, on its module path.
std::string empty_jar(std::string_view module);

} // namespace sandbox
