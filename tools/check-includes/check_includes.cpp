// Reads every #include of the source tree and reports each one that points
// against the order of the libraries (layers.txt), and each file of a library
// that must use no widget but includes a widget header, directly or through
// headers of the tree, and each line of a library that must open other
// subsystems' screens by typed route only and names one to the screen
// registry instead. Exit status 1 when it reports anything, 2 on bad input.
//
//   lumora-check-includes --src DIR --layers FILE [--widgets DIR]...
//
// A file's library is the first folder of its path under DIR; under platform/
// it is the platform library of the second folder (platform/ui/X.h is in
// platform_ui). --widgets names folders whose file names are widget headers.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Include {
    int line = 0;
    std::string text; // as written between the quotes or brackets
    bool angle = false;
    std::string target; // path under the source folder, when it is a file of the tree
};

struct Source {
    std::string library;
    std::vector<Include> includes;
    std::vector<std::pair<int, std::string>> screenNames; // line, what names a screen to the registry
};

// What in a line (outside a // comment) hands the registry a screen's name.
std::optional<std::string> namesScreen(std::string line) {
    if (const auto comment = line.find("//"); comment != std::string::npos) line.erase(comment);
    for (const char* call : {"ScreenRegistry::make(", "pushNamed", "describeNamed(", "describeScreen("})
        if (line.find(call) != std::string::npos) return std::string(call);
    return std::nullopt;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

bool matches(const std::string& pattern, const std::string& name) {
    if (pattern == "*") return true;
    if (!pattern.empty() && pattern.back() == '*')
        return name.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return pattern == name;
}

struct Layers {
    std::map<std::string, std::vector<std::string>> allowed;
    std::vector<std::string> noWidgets;
    std::vector<std::string> routesOnly;

    bool known(const std::string& library) const { return allowed.count(library) > 0; }
    bool mayInclude(const std::string& from, const std::string& to) const {
        if (from == to) return true;
        const auto it = allowed.find(from);
        return it != allowed.end() && std::any_of(it->second.begin(), it->second.end(),
                                                  [&](const auto& p) { return matches(p, to); });
    }
    bool widgetFree(const std::string& library) const {
        return std::find(noWidgets.begin(), noWidgets.end(), library) != noWidgets.end();
    }
    bool opensByRouteOnly(const std::string& library) const {
        return std::find(routesOnly.begin(), routesOnly.end(), library) != routesOnly.end();
    }
};

std::optional<Layers> readLayers(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    Layers layers;
    for (std::string line; std::getline(in, line);) {
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            if (!words(line).empty()) return std::nullopt;
            continue;
        }
        const auto names = words(line.substr(0, colon));
        if (names.size() != 1) return std::nullopt;
        const auto rest = words(line.substr(colon + 1));
        if (names[0] == "no-widgets")
            layers.noWidgets.insert(layers.noWidgets.end(), rest.begin(), rest.end());
        else if (names[0] == "routes-only")
            layers.routesOnly.insert(layers.routesOnly.end(), rest.begin(), rest.end());
        else
            layers.allowed[names[0]] = rest;
    }
    return layers;
}

// "core/X.h" is in core; "platform/ui/X.h" in platform_ui.
std::string libraryOf(const std::string& rel) {
    const std::string first = rel.substr(0, rel.find('/'));
    if (first != "platform") return first;
    const auto second = rel.find('/', first.size() + 1);
    return second == std::string::npos
               ? first
               : "platform_" + rel.substr(first.size() + 1, second - first.size() - 1);
}

std::string generic(const fs::path& p) {
    return p.lexically_normal().generic_string();
}

} // namespace

int main(int argc, char** argv) {
    fs::path src, layersFile;
    std::vector<fs::path> widgetDirs;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--src")
            src = argv[i + 1];
        else if (opt == "--layers")
            layersFile = argv[i + 1];
        else if (opt == "--widgets")
            widgetDirs.emplace_back(argv[i + 1]);
        else {
            std::cerr << "unknown option " << opt << "\n";
            return 2;
        }
    }
    if (src.empty() || layersFile.empty() || !fs::is_directory(src)) {
        std::cerr << "usage: lumora-check-includes --src DIR --layers FILE [--widgets DIR]...\n";
        return 2;
    }
    const auto layers = readLayers(layersFile);
    if (!layers) {
        std::cerr << layersFile.string() << ": cannot read the library order\n";
        return 2;
    }

    std::set<std::string> widgetHeaders;
    for (const auto& dir : widgetDirs) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec))
            if (entry.is_regular_file()) widgetHeaders.insert(entry.path().filename().string());
        widgetHeaders.insert(dir.filename().string()); // the module header, e.g. <QtWidgets>
    }

    const auto isWidgetHeader = [&](const Include& inc) {
        const fs::path path(inc.text);
        return inc.target.empty() && (widgetHeaders.count(path.filename().string()) ||
                                      widgetHeaders.count(path.parent_path().string()));
    };

    // Read the tree.
    std::map<std::string, Source> sources;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string rel = generic(fs::relative(entry.path(), src));
        Source source;
        source.library = libraryOf(rel);
        sources[rel] = source;
    }
    static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    int failures = 0;
    for (auto& [rel, source] : sources) {
        if (!layers->known(source.library)) {
            std::cerr << rel << ": the library \"" << source.library << "\" has no place in "
                      << layersFile.filename().string() << "\n";
            ++failures;
        }
        std::ifstream in(src / rel);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            if (const auto call = namesScreen(line)) source.screenNames.emplace_back(number, *call);
            std::smatch m;
            if (!std::regex_search(line, m, includeLine)) continue;
            Include inc{number, m[2].str(), m[1].str() == "<", {}};
            if (!inc.angle) {
                const fs::path dir = fs::path(rel).parent_path();
                for (const auto& candidate : {generic(dir / inc.text), generic(inc.text)})
                    if (sources.count(candidate)) {
                        inc.target = candidate;
                        break;
                    }
            }
            source.includes.push_back(inc);
        }
    }

    // Direction.
    for (const auto& [rel, source] : sources)
        for (const auto& inc : source.includes) {
            if (inc.target.empty()) continue;
            const std::string& to = sources[inc.target].library;
            if (!layers->mayInclude(source.library, to)) {
                std::cerr << rel << ":" << inc.line << ": " << source.library << " must not include \""
                          << inc.text << "\" of " << to << "\n";
                ++failures;
            }
        }

    // Widgets: the first widget header each file brings in, and through what.
    std::map<std::string, std::optional<std::string>> widgetPath; // file -> "a.h -> <QWidget>"
    std::set<std::string> visiting;
    auto widgetsOf = [&](auto&& self, const std::string& rel) -> std::optional<std::string> {
        if (const auto it = widgetPath.find(rel); it != widgetPath.end()) return it->second;
        if (!visiting.insert(rel).second) return std::nullopt;
        std::optional<std::string> found;
        for (const auto& inc : sources[rel].includes) {
            if (isWidgetHeader(inc)) {
                found = "<" + inc.text + ">";
                break;
            }
            if (!inc.target.empty())
                if (const auto through = self(self, inc.target)) {
                    found = "\"" + inc.text + "\" -> " + *through;
                    break;
                }
        }
        visiting.erase(rel);
        widgetPath[rel] = found;
        return found;
    };
    for (const auto& [rel, source] : sources) {
        if (!layers->widgetFree(source.library)) continue;
        for (const auto& inc : source.includes) {
            // Reported once, where it enters: a header of another widget-free
            // library is reported at its own include, and a wrong direction
            // is reported as such.
            if (!inc.target.empty()) {
                const std::string& to = sources[inc.target].library;
                if (layers->widgetFree(to) || !layers->mayInclude(source.library, to)) continue;
            }
            std::optional<std::string> path;
            if (isWidgetHeader(inc))
                path = "<" + inc.text + ">";
            else if (!inc.target.empty())
                if (const auto through = widgetsOf(widgetsOf, inc.target))
                    path = "\"" + inc.text + "\" -> " + *through;
            if (path) {
                std::cerr << rel << ":" << inc.line << ": " << source.library
                          << " uses no widget, but this brings one in: " << *path << "\n";
                ++failures;
            }
        }
    }

    if (failures) std::cerr << failures << " include(s) against the library order\n";

    // Screens of other subsystems: by typed route, never by name.
    int named = 0;
    for (const auto& [rel, source] : sources) {
        if (!layers->opensByRouteOnly(source.library)) continue;
        for (const auto& [line, call] : source.screenNames) {
            std::cerr << rel << ":" << line << ": " << source.library << " names a screen to the registry ("
                      << call << "): open it by its route in shell/Routes.h\n";
            ++named;
        }
    }
    if (named) std::cerr << named << " screen(s) opened by name\n";
    return failures || named ? 1 : 0;
}
