// Names every line of the test files whose wait gives up by a bound of its
// own rather than by the test kit's (tests/support/Patience.h): Qt's QTRY_
// checks (5 s) in place of the kit's TRY_ ones, a QTest::qWaitFor or a
// QSignalSpy wait without a bound (5 s), a process's wait without one (30 s),
// a wait bounded by a number, and a wait for a length of time (QTest::qWait).
// It names too every process a test starts but through the kit's one way
// (testsupport::startChild, in the file given as --starter), which has the
// process end with the test program.
//
//   lumora-check-waits --root <tests folder> [--skip <folder under it>]...
//                      [--starter <file under it>]
//
// Exits with status 1 when it names a line, 2 when it cannot read the tree.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Where a wait's bound stands among its arguments (from 1), and whether it
// may be left out (the callee's default is then the kit's bound).
struct BoundAt {
    size_t position;
    bool required;
};

// Waits of Qt's and of the kit's, by name. A QSignalSpy's wait() is looked
// up by the spy's name (spyWaits below): wait() is a common name.
const std::map<std::string, BoundAt> kWaits{
    // Qt's: the bound given, else 5 s (qWaitFor, the windows') or 30 s (the devices').
    {"qWaitFor", {2, true}},
    {"qWaitForWindowActive", {2, true}},
    {"qWaitForWindowExposed", {2, true}},
    {"waitForStarted", {1, true}},
    {"waitForFinished", {1, true}},
    {"waitForReadyRead", {1, true}},
    {"waitForBytesWritten", {1, true}},
    {"waitForConnected", {1, true}},
    {"waitForDisconnected", {1, true}},
    {"waitForNewConnection", {1, true}},
    {"waitForDone", {1, true}},
    // The kit's: the bound given, else the kit's own.
    {"waitFor", {3, false}},
    {"waitForAnswered", {3, false}},
    {"waitForQuiet", {2, false}},
    {"waitForLine", {2, false}},
    {"waitForEnd", {1, false}},
    {"waitForPostedWork", {1, false}},
    {"runUntil", {2, false}},
    {"runOperation", {2, false}},
};

const std::set<std::string> kBounds{"kPatienceMs", "kChildPatienceMs"};

bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The text with its comments and the contents of its string and character
// literals blanked out, line breaks kept: what is left is code.
std::string codeOf(const std::string& text) {
    std::string out = text;
    const size_t n = text.size();
    size_t i = 0;
    const auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    while (i < n) {
        const char c = text[i];
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            const size_t end = text.find('\n', i);
            blank(i, end == std::string::npos ? n : end);
            i = end == std::string::npos ? n : end;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const size_t end = text.find("*/", i + 2);
            const size_t to = end == std::string::npos ? n : end + 2;
            blank(i, to);
            i = to;
        } else if (c == 'R' && i + 1 < n && text[i + 1] == '"' &&
                   (i == 0 || !isWordChar(text[i - 1]) || text[i - 1] == '8' || text[i - 1] == 'u' ||
                    text[i - 1] == 'U' || text[i - 1] == 'L')) {
            // A raw string: R"delim( ... )delim".
            const size_t open = text.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            const size_t end = text.find(close, open + 1);
            const size_t to = end == std::string::npos ? n : end + close.size();
            blank(i + 1, to);
            i = to;
        } else if (c == '"' || c == '\'') {
            // A digit separator (300'000) is no character literal.
            if (c == '\'' && i > 0) {
                size_t start = i;
                while (start > 0 && (isWordChar(text[start - 1]) || text[start - 1] == '\''))
                    --start;
                if (start < i && std::isdigit(static_cast<unsigned char>(text[start]))) {
                    ++i;
                    continue;
                }
            }
            size_t k = i + 1;
            while (k < n && text[k] != c && text[k] != '\n') {
                if (text[k] == '\\') ++k;
                ++k;
            }
            blank(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// The arguments of the call whose '(' is at `open`, split at its own commas,
// and where the call ends.
std::vector<std::string> argumentsAt(const std::string& code, size_t open, size_t* end) {
    std::vector<std::string> args;
    std::string current;
    int depth = 0;
    size_t i = open;
    for (; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '(' || c == '[' || c == '{') {
            if (depth++ == 0) continue;
        } else if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0) break;
        } else if (c == ',' && depth == 1) {
            args.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    *end = i;
    const auto trim = [](std::string s) {
        s.erase(0, s.find_first_not_of(" \t\n"));
        s.erase(s.find_last_not_of(" \t\n") + 1);
        return s;
    };
    if (!trim(current).empty() || !args.empty()) args.push_back(current);
    for (std::string& arg : args)
        arg = trim(arg);
    return args;
}

// What is wrong with `bound` as a wait's bound, or nothing: a number of its
// own, or the kit's bound scaled by one.
std::string faultOf(const std::string& bound) {
    std::string words;
    bool kit = false, number = false;
    for (size_t i = 0; i < bound.size();) {
        if (std::isdigit(static_cast<unsigned char>(bound[i]))) {
            number = true;
            while (i < bound.size() && (isWordChar(bound[i]) || bound[i] == '\'' || bound[i] == '.'))
                ++i;
        } else if (isWordChar(bound[i])) {
            size_t k = i;
            while (k < bound.size() && isWordChar(bound[k]))
                ++k;
            const std::string word = bound.substr(i, k - i);
            if (kBounds.count(word)) kit = true;
            words += word;
            i = k;
        } else {
            ++i;
        }
    }
    if (words.empty()) return "a bound of its own (" + bound + ")";
    if (kit && number) return "the kit's bound scaled by a number of its own (" + bound + ")";
    return {};
}

int lineAt(const std::string& text, size_t at) {
    return 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
}

std::string lineText(const std::string& text, int line) {
    std::istringstream in(text);
    std::string s;
    for (int i = 0; i < line && std::getline(in, s); ++i) {
    }
    s.erase(0, s.find_first_not_of(" \t"));
    return s;
}

// The names of the objects of `type` (and pointers and references to them)
// a file declares.
std::set<std::string> objectsOf(const std::string& code, const std::string& type) {
    std::set<std::string> spies;
    for (size_t at = code.find(type); at != std::string::npos; at = code.find(type, at + 1)) {
        if (at > 0 && isWordChar(code[at - 1])) continue;
        size_t i = at + type.size();
        if (i < code.size() && isWordChar(code[i])) continue;
        while (i < code.size() && (std::isspace(static_cast<unsigned char>(code[i])) || code[i] == '*' ||
                                   code[i] == '&' || code[i] == '>'))
            ++i;
        size_t k = i;
        while (k < code.size() && isWordChar(code[k]))
            ++k;
        if (k > i) spies.insert(code.substr(i, k - i));
    }
    // auto name = std::make_unique<TYPE>(...)
    const std::string made = "<" + type + ">";
    for (size_t at = code.find(made); at != std::string::npos; at = code.find(made, at + 1)) {
        size_t eq = code.rfind('=', at);
        if (eq == std::string::npos) continue;
        size_t k = eq;
        while (k > 0 && std::isspace(static_cast<unsigned char>(code[k - 1])))
            --k;
        size_t i = k;
        while (i > 0 && isWordChar(code[i - 1]))
            --i;
        if (i < k) spies.insert(code.substr(i, k - i));
    }
    return spies;
}

struct Finding {
    int line;
    std::string what;
};

// `starter`: the file of the kit's one way to start a process.
std::vector<Finding> check(const std::string& text, bool starter) {
    const std::string code = codeOf(text);
    const std::set<std::string> spies = objectsOf(code, "QSignalSpy");
    const std::set<std::string> processes = objectsOf(code, "QProcess");
    std::vector<Finding> found;
    for (size_t i = 0; i < code.size();) {
        if (!isWordChar(code[i]) || (i > 0 && isWordChar(code[i - 1]))) {
            ++i;
            continue;
        }
        size_t k = i;
        while (k < code.size() && isWordChar(code[k]))
            ++k;
        const std::string word = code.substr(i, k - i);
        size_t open = k;
        while (open < code.size() && (code[open] == ' ' || code[open] == '\t' || code[open] == '\n'))
            ++open;
        const bool call = open < code.size() && code[open] == '(';
        const int line = lineAt(code, i);

        // What stands before the name: ".", "->" or "::" and the object.
        size_t before = i;
        while (before > 0 && code[before - 1] == ' ')
            --before;
        std::string object;
        if (before >= 1 &&
            (code[before - 1] == '.' || (before >= 2 && code.compare(before - 2, 2, "->") == 0))) {
            size_t end = code[before - 1] == '.' ? before - 1 : before - 2;
            size_t start = end;
            while (start > 0 && isWordChar(code[start - 1]))
                --start;
            object = code.substr(start, end - start);
        }

        if (word.rfind("QTRY_", 0) == 0) {
            // Only the kit's own TRY_ macros, defined with its bound, use them.
            // The start of its logical line: a macro's lines end with '\\'.
            size_t lineStart = code.rfind('\n', i);
            while (lineStart != std::string::npos && lineStart > 0 && code[lineStart - 1] == '\\')
                lineStart = code.rfind('\n', lineStart - 1);
            lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
            const std::string head = code.substr(lineStart, i - lineStart);
            bool definedWithBound = false;
            if (head.find("#define") != std::string::npos && call) {
                size_t end = 0;
                const std::vector<std::string> args = argumentsAt(code, open, &end);
                definedWithBound = !args.empty() && faultOf(args.back()).empty() &&
                                   std::any_of(kBounds.begin(), kBounds.end(), [&](const std::string& bound) {
                                       return args.back().find(bound) != std::string::npos;
                                   });
            }
            if (!definedWithBound)
                found.push_back(
                    {line, "Qt's " + word +
                               " gives up by a bound of its own: TRY_VERIFY, TRY_VERIFY2, "
                               "TRY_COMPARE (or CHILD_TRY_ for a child process) wait by the kit's"});
        } else if (call && !starter &&
                   (((word == "start" || word == "startDetached" || word == "open") &&
                     processes.count(object)) ||
                    ((word == "startDetached" || word == "execute") && i >= 10 &&
                     code.compare(i - 10, 10, "QProcess::") == 0) ||
                    word == "fork" || word == "vfork" || word == "posix_spawn" || word == "posix_spawnp")) {
            found.push_back({line, word + " starts a process that may outlive the test program: start it by "
                                          "testsupport::startChild (support/TestChild.h)"});
        } else if (call && (word == "qWait" || word == "qSleep")) {
            found.push_back({line, "QTest::" + word + " waits a length of time: wait for the event itself"});
        } else if (call && word == "wait" && spies.count(object)) {
            size_t end = 0;
            const std::vector<std::string> args = argumentsAt(code, open, &end);
            if (args.empty())
                found.push_back({line, "the QSignalSpy " + object +
                                           " waits without a bound (5 s): give it testsupport::kPatienceMs"});
            else if (const std::string fault = faultOf(args.front()); !fault.empty())
                found.push_back({line, "the QSignalSpy " + object + " waits by " + fault});
        } else if (call && kWaits.count(word)) {
            const BoundAt at = kWaits.at(word);
            size_t end = 0;
            const std::vector<std::string> args = argumentsAt(code, open, &end);
            // A declaration or definition of the wait (its parameters typed) is no call.
            const bool declares = !args.empty() && (args.back().find("int ") == 0 ||
                                                    args.back().find("int timeoutMs") != std::string::npos);
            if (declares) {
            } else if (args.size() < at.position) {
                if (at.required)
                    found.push_back(
                        {line, word + " waits without a bound (Qt's own): give it the kit's "
                                      "(testsupport::kPatienceMs, or kChildPatienceMs for a child)"});
            } else if (const std::string fault = faultOf(args[at.position - 1]); !fault.empty()) {
                found.push_back({line, word + " waits by " + fault});
            }
        }
        i = k;
    }
    return found;
}

bool readFile(const fs::path& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    fs::path root, starter;
    std::vector<fs::path> skipped;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--root")
            root = argv[i + 1];
        else if (option == "--skip")
            skipped.push_back(argv[i + 1]);
        else if (option == "--starter")
            starter = argv[i + 1];
    }
    if (root.empty() || !fs::is_directory(root)) {
        std::cerr << "usage: lumora-check-waits --root <tests folder> [--skip <folder under it>]... "
                     "[--starter <file under it>]\n";
        return 2;
    }
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        if (it->is_directory() && std::find(skipped.begin(), skipped.end(), relative) != skipped.end()) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (it->is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    int named = 0;
    for (const fs::path& file : files) {
        std::string text;
        if (!readFile(root / file, &text)) {
            std::cerr << file.string() << ": cannot be read\n";
            return 2;
        }
        for (const Finding& f : check(text, !starter.empty() && file == starter)) {
            std::cout << file.string() << ':' << f.line << ": " << f.what << ": " << lineText(text, f.line)
                      << '\n';
            ++named;
        }
    }
    if (named > 0) {
        std::cout << named
                  << " wait(s) with a bound of their own, or process(es) started outside the kit, in "
                  << root.string() << '\n';
        return 1;
    }
    std::cout << "every wait of the " << files.size()
              << " files waits by the kit's bound, and every process they start is the kit's\n";
    return 0;
}
