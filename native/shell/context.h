#pragma once
// The compiled-in application context: configuration, grants and the embedded assets.
#include <string>
#include <vector>

#include "assets.h"
#include "json.h"
#include "permissions.h"
#include "window_config.h"

namespace shell {

struct PackageInfo {
    std::string product_name;
    std::string version;
    std::string description;
    std::string package_name;
    std::vector<std::string> authors;
    std::string identifier;  // reverse-domain; names the configuration folder
};

struct BuildSettings {
    std::string dev_url;      // development server
    std::string frontend_dist;
    std::vector<std::string> icons;
};

struct Config {
    PackageInfo package;
    std::vector<WindowConfig> windows;  // templates
    BuildSettings build;
    std::optional<std::string> content_security_policy;  // none configured
    Json plugins = Json::object();  // plug-in name -> its settings object
};

struct Context {
    Config config;
    Grants grants;
    const EmbeddedAssets* assets = nullptr;  // lives for the whole process
};

}  // namespace shell
