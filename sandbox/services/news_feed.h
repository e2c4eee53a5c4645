#pragma once

#include "sandbox/sandbox.h"

namespace sandbox {

/// The community's news feed, at the launcher's address for it.
class NewsFeed {
public:
    struct Post {
        std::string date;
        std::string title;
        std::string body;
        std::string heading;
        std::string note;
        std::string note_heading;
        std::string url;
    };

    /// Publishes `standard_posts`.
    explicit NewsFeed(Sandbox& box);

    /// A long post with a heading, a note and a link; a short one; and one with a link alone.
    static std::vector<Post> standard_posts();

    /// Leaves out the optional keys that are empty.
    static json::Value document(const std::vector<Post>& posts);

    void publish(const std::vector<Post>& posts);
    /// Serves these bytes as the feed, whatever they are.
    void publish_bytes(std::string bytes);

    /// Where a post's link leads.
    static std::string page(std::string_view name);

private:
    Sandbox& box_;
};

} // namespace sandbox
