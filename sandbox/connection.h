#pragma once

namespace sandbox {

class Authority;
class Router;
struct Stalls;

/// Answers the requests of one client until either side hangs up.
void serve_connection(int socket, Router& router, Authority& authority, Stalls& stalls);

} // namespace sandbox
