#include "OpeningScan.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "SourceTokens.h"

namespace fs = std::filesystem;

namespace srcscan {

namespace {

// Called by themselves, ::name or std::name: the C and POSIX calls (a child's
// opening set up for posix_spawn among them), the names
// only std::filesystem has (under a using directive), and the image and
// database libraries' openings.
// clang-format off
const std::set<std::string> kCalls = {
    "open", "open64", "openat", "openat64", "creat", "creat64",
    "fopen", "fopen64", "freopen", "freopen64",
    "rename", "renameat", "renameat2", "link", "linkat", "symlink", "symlinkat",
    "unlink", "unlinkat", "remove",
    "mkstemp", "mkstemps", "mkostemp", "mkostemps",
    "popen", "system", "posix_spawn_file_actions_addopen",
    "copy_file", "copy_symlink", "remove_all", "create_symlink", "create_hard_link", "create_directory_symlink",
    "TIFFOpen", "sqlite3_open", "sqlite3_open16", "sqlite3_open_v2"};
// clang-format on
// Called as std::filesystem::name or fs::name.
const std::set<std::string> kFilesystemCalls = {
    "copy",           "copy_file",        "copy_symlink",
    "rename",         "remove",           "remove_all",
    "create_symlink", "create_hard_link", "create_directory_symlink"};
// Types whose object opens a file: wherever one is made or declared (not a
// reference or a pointer to one).
const std::set<std::string> kStreams = {"ifstream",      "ofstream", "fstream",        "wifstream",
                                        "wofstream",     "wfstream", "basic_ifstream", "basic_ofstream",
                                        "basic_fstream", "filebuf",  "wfilebuf",       "basic_filebuf"};
const std::set<std::string> kQtFiles = {"QFile", "QSaveFile", "QTemporaryFile"};
const std::set<std::string> kQtImageFiles = {"QImageReader", "QImageWriter"};
const std::set<std::string> kQtFileStatics = {"copy",    "rename",      "remove", "link",
                                              "symLink", "moveToTrash", "resize"};
// A word before a name that makes the name part of an expression; any other
// word there is the type of a declaration.
const std::set<std::string> kExpressionWords = {"return",    "throw",    "else",     "do",  "case",
                                                "co_return", "co_yield", "co_await", "and", "or",
                                                "not",       "new",      "delete"};
// Words followed by parentheses that name no function.
const std::set<std::string> kNotFunctions = {
    "if",       "for",           "while",    "switch",        "catch",      "return",
    "sizeof",   "decltype",      "noexcept", "alignas",       "alignof",    "throw",
    "requires", "static_assert", "typeid",   "__attribute__", "__declspec", "defined"};
const std::set<std::string> kAccess = {"public",  "protected", "private",  "slots",
                                       "signals", "Q_SLOTS",   "Q_SIGNALS"};

struct Scope {
  enum Kind { Namespace, Class, Function, Block } kind;
  std::string name;
  bool within_declaration = false;  // a member initialiser's braces: the declaration goes on after them
};

// One sequence of tokens: the code of a source, or one macro's body.
class Sequence {
 public:
  explicit Sequence(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  const std::vector<Token>& tokens() const { return t_; }
  size_t size() const { return t_.size(); }

  // The text of a word or punctuator; empty for a literal or out of range.
  const std::string& text(ptrdiff_t k) const {
    static const std::string none;
    return k >= 0 && static_cast<size_t>(k) < t_.size() && t_[k].kind != Token::Literal ? t_[k].text : none;
  }
  bool word(ptrdiff_t k) const {
    return k >= 0 && static_cast<size_t>(k) < t_.size() && t_[k].kind == Token::Word;
  }

  // The arguments between the parenthesis at k and its match.
  int arguments(size_t k) const {
    if (text(k + 1) == ")") return 0;
    int depth = 0, count = 1;
    for (size_t j = k; j < t_.size(); ++j) {
      const std::string& s = text(j);
      if (s == "(" || s == "[" || s == "{")
        ++depth;
      else if ((s == ")" || s == "]" || s == "}") && --depth == 0)
        return count;
      else if (s == "," && depth == 1)
        ++count;
    }
    return count;
  }

  // The name at k is declared here (its type before it), not called.
  bool declared(size_t k) const {
    const std::string& before = text(k - 1);
    if (word(k - 1)) return !kExpressionWords.count(before);
    if (before == ">" || before == "~") return true;
    if (before == "*" || before == "&")
      return (word(k - 2) && !kExpressionWords.count(text(k - 2))) || text(k - 2) == ">";
    return false;
  }

  // What the word at k opens ("" for nothing); *unqualified tells that it may
  // be a member of the caller's class of the same name.
  std::string opening(size_t k, bool in_macro, bool* unqualified) const {
    *unqualified = false;
    if (!word(k)) return "";
    const std::string& name = text(k);
    const std::string& before = text(k - 1);
    const std::string& after = text(k + 1);
    if (before == "." || before == "->") return "";
    // "" unqualified, "::" the global one, else the last qualifier.
    const bool named_scope = word(k - 2) && !kExpressionWords.count(text(k - 2));
    const std::string qualifier = before != "::" ? "" : named_scope ? text(k - 2) : "::";
    const bool plain = qualifier.empty() || qualifier == "::" || qualifier == "std";
    const bool reference = after == "&" || after == "&&" || after == "*";
    if (kCalls.count(name) && plain) {
      if (qualifier.empty()) {
        if (after != "(" && !in_macro) return "";
        if (after == "(" && declared(k)) return "";
        *unqualified = true;
      }
      // std::remove(first, last, value) removes no file.
      if (name == "remove" && after == "(" && arguments(k + 1) != 1) return "";
      return name;
    }
    if (kFilesystemCalls.count(name) && (qualifier == "filesystem" || qualifier == "fs"))
      return "filesystem::" + name;
    if (kStreams.count(name) && plain) return reference || after == "::" ? "" : name;
    if ((kQtFiles.count(name) || kQtImageFiles.count(name)) && (qualifier.empty() || qualifier == "::")) {
      if (after == "::")
        return kQtFiles.count(name) && kQtFileStatics.count(text(k + 2)) ? name + "::" + text(k + 2) : "";
      if (reference || ((before == "class" || before == "struct") && after == ";")) return "";
      if (kQtImageFiles.count(name)) {
        // Given a device (&buffer), not a name.
        const size_t open = word(k + 1) ? k + 2 : k + 1;
        if ((text(open) == "(" || text(open) == "{") && text(open + 1) == "&") return "";
      }
      return name;
    }
    return "";
  }

  // The scope a '{' at k opens, from the declaration that began at from.
  Scope scope_at(size_t from, size_t k) const {
    int depth = 0;
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t cut = k, named = kNone, class_word = 0, assigned = kNone;
    bool has_class = false, has_enum = false;
    for (size_t j = from; j < k; ++j) {
      const std::string& s = text(j);
      if (s == "(" || s == "[") {
        if (depth == 0 && j < cut && word(j - 1) && !kNotFunctions.count(text(j - 1))) named = j - 1;
        ++depth;
      } else if (s == ")" || s == "]") {
        --depth;
      } else if (depth == 0) {
        if (s == "namespace") return {Scope::Namespace, ""};
        if (s == ":" && text(j - 1) == ")" && cut == k)
          cut = j;  // a constructor's member initialisers follow
        if (s == "=" && assigned == kNone && j < cut) assigned = j;
        if (s == "enum") has_enum = true;
        if (s == "class" || s == "struct" || s == "union") has_class = true, class_word = j;
      }
    }
    if (depth > 0) return {Scope::Block, ""};  // braces within an expression
    if (cut < k && (word(k - 1) || text(k - 1) == ">")) return {Scope::Block, "", true};  // : name_{value}
    if (named != kNone && (assigned == kNone || assigned > named)) return {Scope::Function, qualified(named)};
    if (has_class && !has_enum) {
      std::string name;
      for (size_t j = class_word + 1; j < k && text(j) != ":"; ++j)
        if (word(j) && text(j) != "final") name = text(j);
      return {Scope::Class, name};
    }
    if (assigned != kNone && word(assigned - 1))
      return {Scope::Function, text(assigned - 1)};  // a variable's initialiser
    return {Scope::Block, ""};
  }

 private:
  // The name at k with the qualifiers written before it (A::B::~C).
  std::string qualified(size_t k) const {
    std::string name = text(k);
    if (text(k - 1) == "~") name = "~" + name, --k;
    while (text(k - 1) == "::" && word(k - 2)) name = text(k - 2) + "::" + name, k -= 2;
    return name;
  }

  std::vector<Token> t_;
};

// The class a function named "A::B::f" belongs to: B.
std::string owner_of(const std::string& function) {
  const size_t last = function.rfind("::");
  if (last == std::string::npos || last == 0) return "";
  const size_t before = function.rfind("::", last - 1);
  const size_t start = before == std::string::npos ? 0 : before + 2;
  return function.substr(start, last - start);
}

// Where a candidate is: the function ("Class::name"), or the class outside
// any, and the class it belongs to.
struct Place {
  std::string function;
  std::string own_class;
};

Place place_in(const std::vector<Scope>& stack) {
  std::string classes;
  for (const Scope& s : stack) {
    if (s.kind == Scope::Function) {
      const std::string function = classes.empty() ? s.name : classes + "::" + s.name;
      return {function, owner_of(function)};
    }
    if (s.kind == Scope::Class) classes += (classes.empty() ? "" : "::") + s.name;
  }
  const size_t last = classes.rfind("::");
  return {classes, last == std::string::npos ? classes : classes.substr(last + 2)};
}

}  // namespace

void OpeningFinder::add(const std::string& file, const std::string& source) {
  std::vector<Token> code;
  std::vector<Sequence> macros;
  std::vector<Token> body;
  auto end_body = [&] {
    if (!body.empty()) macros.emplace_back(std::move(body));
    body.clear();
  };
  for (Token& t : tokenize(source)) {
    if (t.macro.empty() || (!body.empty() && t.macro != body.back().macro)) end_body();
    (t.macro.empty() ? code : body).push_back(std::move(t));
  }
  end_body();

  std::vector<Candidate>& found = candidates_[file];
  for (const Sequence& m : macros)
    for (size_t k = 0; k < m.size(); ++k) {
      bool unqualified = false;
      const std::string call = m.opening(k, true, &unqualified);
      if (!call.empty())
        found.push_back({{call, m.tokens()[k].line, "#define " + m.tokens()[k].macro}, "", false});
    }

  const Sequence s(std::move(code));
  std::vector<Scope> stack;
  size_t from = 0;  // where the declaration being read began
  for (size_t k = 0; k < s.size(); ++k) {
    const std::string& text = s.text(k);
    bool in_function = false;
    for (const Scope& scope : stack) in_function = in_function || scope.kind == Scope::Function;
    if (text == "{") {
      stack.push_back(in_function ? Scope{Scope::Block, ""} : s.scope_at(from, k));
      if (!stack.back().within_declaration) from = k + 1;
      if (stack.back().kind == Scope::Function) {
        const Place p = place_in(stack);
        if (!p.own_class.empty())
          members_.insert({p.own_class, p.function.substr(p.function.rfind("::") + 2)});
      }
      continue;
    }
    if (text == "}" || text == ";" || (text == ":" && kAccess.count(s.text(k - 1)))) {
      const bool within = text == "}" && !stack.empty() && stack.back().within_declaration;
      if (text == "}" && !stack.empty()) stack.pop_back();
      if (!within) from = k + 1;
      continue;
    }
    if (!in_function && !stack.empty() && stack.back().kind == Scope::Class && s.word(k) &&
        s.text(k + 1) == "(")
      members_.insert({stack.back().name, text});
    bool unqualified = false;
    const std::string call = s.opening(k, false, &unqualified);
    if (call.empty()) continue;
    const Place p = place_in(stack);
    found.push_back({{call, s.tokens()[k].line, p.function}, p.own_class, unqualified});
  }
}

std::map<std::string, std::vector<Opening>> OpeningFinder::openings() const {
  std::map<std::string, std::vector<Opening>> all;
  for (const auto& [file, candidates] : candidates_) {
    std::vector<Opening>& list = all[file];
    for (const Candidate& c : candidates)
      if (!(c.unqualified && members_.count({c.own_class, c.opening.call}))) list.push_back(c.opening);
  }
  return all;
}

std::vector<Opening> find_openings(const std::string& source) {
  OpeningFinder finder;
  finder.add("", source);
  return finder.openings()[""];
}

TreeScan scan_tree(const fs::path& root, const std::vector<SkippedFolder>& skipped) {
  static const std::set<std::string> extensions = {".c",   ".cc",  ".cpp", ".cxx", ".h",  ".hh",
                                                   ".hpp", ".hxx", ".inl", ".ipp", ".tcc"};
  TreeScan scan;
  OpeningFinder finder;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = fs::relative(it->path(), root);
    const std::string name = relative.filename().string();
    if (it->is_directory()) {
      const bool top = !relative.has_parent_path();
      bool skip = name.rfind('.', 0) == 0 || (top && name.rfind("build", 0) == 0);
      for (const SkippedFolder& f : skipped)
        if (name == f.name && (f.anywhere || top)) {
          scan.skipped_used.insert(f.name);
          skip = true;
        }
      if (skip) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || !extensions.count(relative.extension().string())) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (!in.good() && !in.eof()) {
      scan.unreadable.push_back(relative.generic_string());
      continue;
    }
    finder.add(relative.generic_string(), text);
    ++scan.files_read;
  }
  scan.openings = finder.openings();
  return scan;
}

Verdict judge(const std::map<std::string, std::vector<Opening>>& openings,
              const std::vector<Exception>& exceptions) {
  // The places alike (file, function, call), with their lines, against the
  // number of exceptions that allow them.
  using Key = std::tuple<std::string, std::string, std::string>;
  std::map<Key, std::pair<std::vector<int>, size_t>> places;
  for (const auto& [file, list] : openings)
    for (const Opening& o : list) places[{file, o.function, o.call}].first.push_back(o.line);
  for (const Exception& e : exceptions) ++places[{e.file, e.function, e.call}].second;
  Verdict v;
  for (const auto& [key, lines_allowed] : places) {
    const auto& [file, function, call] = key;
    const auto& [lines, allowed] = lines_allowed;
    const std::string where = call + " in " + (function.empty() ? "no function" : function);
    if (lines.size() > allowed) {
      std::string at;
      for (int line : lines) at += (at.empty() ? "" : ",") + std::to_string(line);
      v.unlisted.push_back(
          file + ":" + at + ": " + where +
          (allowed ? " (" + std::to_string(lines.size()) + " places, " + std::to_string(allowed) + " allowed)"
                   : ""));
    } else if (lines.size() < allowed) {
      v.stale.push_back(file + ": " + where + " (" + std::to_string(allowed) + " allowed, " +
                        std::to_string(lines.size()) + " found)");
    }
  }
  return v;
}

}  // namespace srcscan
