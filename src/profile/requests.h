#pragma once

#include "auth/user.h"
#include "profile/skin/preview.h"

#include <filesystem>
#include <variant>

/// What the profile page asks for, and what it is told.
namespace profile {

struct Refresh {};

struct LoadSkin {
    std::filesystem::path path;
};

struct SetModel {
    std::string model;
};

struct Save {};
struct Standard {};
struct Discard {};

struct ChangeNickname {
    std::string nickname;
    /// The one that the player saw; the service refuses the change if it is out of date.
    std::string expected;
};

using Request = std::variant<Refresh, LoadSkin, SetModel, Save, Standard, Discard, ChangeNickname>;

/// What the page shows of one skin.
struct SkinView {
    skin::Image image;
    skin::Preview preview;
    std::string model;
    /// It is an edit that has not been saved.
    bool pending = false;
    bool custom = false;
    /// The account's saved skin is known, so an edit can be saved.
    bool saved = false;
};

struct Loaded {
    auth::User user;
    SkinView view;
    std::string message;
};

struct SkinChanged {
    SkinView view;
    std::string message;
};

struct NicknameChanged {
    auth::User user;
};

struct Failed {
    std::string message;
};

using Update = std::variant<Loaded, SkinChanged, NicknameChanged, Failed>;

} // namespace profile
