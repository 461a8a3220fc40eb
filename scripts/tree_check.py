#!/usr/bin/env python3
"""Checks of the source tree's shape, run by ctest (Tree.*):

- no product source file (.cpp, .h) over 800 lines;
- no class with more than 25 public functions;
- no include from a lower layer to a higher one, and none from a batch
  tool or the Python module into code that needs Qt Widgets.

Product code is every folder below but tests/, bench/, fuzz/ and build/.

Public functions are counted in the headers of product code, per class or
struct (nested ones count on their own): every member function declared
or defined in a public section, overloads each, static ones included.
Not counted: constructors, destructors, assignment operators, deleted
functions, and Qt's signals (notifications the class emits, not functions
others call). Public slots count.

Layers, lowest first: engine, common, logic (the subsystems' code without
widgets), widgets (widgets/, common/ui/, the survey charts' view), windows,
app. A file may include from its own layer and the ones below. Batch tools
and the Python module stand beside app but may include nothing from
widgets or above.

Files over the limits today are listed in EXEMPT_* below until they are
split; an exemption that is no longer needed fails the check, so the lists
only shrink.

  tree_check.py SOURCE_DIR    check the tree
  tree_check.py --self-test   check the checker on small cases
"""

import os
import re
import sys

MAX_LINES = 800
MAX_PUBLIC_FUNCTIONS = 25

NOT_PRODUCT = ("tests/", "bench/", "fuzz/", "build/", ".git/")

# Over the limits today; remove an entry when its split lands.
EXEMPT_LONG_FILES = set()
EXEMPT_LARGE_CLASSES = set()

ENGINE, COMMON, LOGIC, WIDGETS, WINDOWS, APP, TOOL = range(7)
LAYER_NAMES = ["engine", "common", "logic", "widgets", "windows", "app", "batch tool"]

# Most specific first; a file takes the first entry its path starts with.
LAYERS = [
    ("engine/", ENGINE),
    ("common/ui/", WIDGETS),
    ("common/", COMMON),
    ("widgets/", WIDGETS),
    ("calculator/", WINDOWS),
    ("individual/ui/", WINDOWS),
    ("individual/", LOGIC),
    ("milestones/ui/", WINDOWS),
    ("milestones/", LOGIC),
    ("charts/growth_chart_window", WINDOWS),
    ("charts/chart_printing", WINDOWS),
    ("charts/", LOGIC),
    ("survey_charts/survey_chart_view", WIDGETS),
    ("survey_charts/", LOGIC),
    ("survey/ui/", WINDOWS),
    ("survey/companions/", WINDOWS),
    ("survey/import_ui/", WINDOWS),
    ("survey/", LOGIC),
    ("app/", APP),
    ("tools/", TOOL),
    ("python/", TOOL),
]


def layer_of(path):
    for prefix, layer in LAYERS:
        if path.startswith(prefix):
            return layer
    return None


def include_allowed(source_layer, target_layer):
    if source_layer == TOOL:
        return target_layer in (ENGINE, COMMON, LOGIC, TOOL)
    if target_layer == TOOL:
        return False
    return target_layer <= source_layer


# --- public functions -------------------------------------------------------

QT_MACROS = re.compile(
    r"\b(Q_OBJECT|Q_GADGET|Q_NAMESPACE)\b"
    r"|\b(Q_PROPERTY|Q_ENUM|Q_FLAG|Q_DISABLE_COPY|Q_DISABLE_COPY_MOVE|Q_INTERFACES|"
    r"Q_DECLARE_FLAGS|Q_CLASSINFO)\s*\([^()]*(\([^()]*\)[^()]*)*\)"
)
ACCESS = re.compile(
    r"^\s*(public|protected|private|signals|Q_SIGNALS)(\s+(slots|Q_SLOTS))?\s*:(?!:)"
)
CLASS_HEAD = re.compile(r"\b(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\s*(final\b)?\s*(:[^;{]*)?$")


def strip_code(text):
    """Comments, string and character literals and preprocessor lines gone."""
    out = []
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            # A directive, with its continuation lines.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    i += 1
                i += 1
            continue
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(" ")
            continue
        if c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                i = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""')
                continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        if c == "\n":
            at_line_start = True
        elif not c.isspace():
            at_line_start = False
        i += 1
    return "".join(out)


def matching_brace(text, i):
    """Index just past the '}' matching the '{' at i."""
    depth = 0
    while i < len(text):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return len(text)


def top_level_paren(statement):
    """Index of the first '(' outside template brackets, or -1."""
    angle = 0
    for i, c in enumerate(statement):
        if c == "<":
            angle += 1
        elif c == ">" and angle > 0:
            angle -= 1
        elif c == "(" and angle == 0:
            return i
        elif c in "=" and angle == 0:
            return -1  # a data member with an initializer
    return -1


def is_public_function(statement, class_name):
    s = statement.strip()
    s = re.sub(r"^template\s*<[^{};]*?>\s*", "", s)
    if not s or re.match(r"(using|typedef|friend|static_assert|enum|class|struct|union)\b", s):
        return False
    if re.search(r"=\s*delete\s*$", s):
        return False
    op = re.search(r"\boperator\b\s*(\(\)|[^\s(]+)\s*\(", s)
    if op and top_level_paren(s[: op.start()]) < 0:
        return op.group(1) != "="
    paren = top_level_paren(s)
    if paren < 0:
        return False
    head = s[:paren].rstrip()
    m = re.search(r"(~?\w+)$", head)
    if not m:
        return False
    name = m.group(1)
    if name.startswith("~") or name == class_name:
        return False
    if name in ("decltype", "alignas", "sizeof", "noexcept"):
        return False
    # A function pointer member, "void (*f)(int)", has no name before '('.
    words = head.split()
    if len(words) == 1 and head == name and not re.match(r"[A-Za-z_]", name):
        return False
    return True


def count_public_functions(text):
    """{class name: public function count} for the classes of a header."""
    code = QT_MACROS.sub(" ", strip_code(text))
    counts = {}
    scan_scope(code, 0, len(code), None, None, counts)
    return counts


def scan_scope(code, start, end, class_name, access, counts):
    """Walks statements of a namespace (class_name None) or class body."""
    statement_start = start
    i = start
    while i < end:
        c = code[i]
        if c == ";":
            handle_statement(code[statement_start:i], class_name, access, counts)
            i += 1
            statement_start = i
            continue
        if c == ":" and class_name is not None:
            m = ACCESS.match(code[statement_start : i + 1])
            if m and code[statement_start : i + 1].strip().endswith(":"):
                word = m.group(1)
                access = "signals" if word in ("signals", "Q_SIGNALS") else word
                i += 1
                statement_start = i
                continue
        if c == "{":
            head = code[statement_start:i]
            close = matching_brace(code, i)
            m = CLASS_HEAD.search(head)
            if m and not re.search(r"\benum\s+(class|struct)\s+\w+", head):
                kind, name = m.group(1), m.group(2)
                counts.setdefault(name, 0)
                scan_scope(code, i + 1, close - 1, name,
                           "public" if kind == "struct" else "private", counts)
                # "struct X {...} x;" ends at the ';'.
                i = close
                statement_start = i
                continue
            if class_name is not None and re.search(r"\)[\s\w]*:(?!:)", head) \
                    and re.search(r"[\w>]\s*$", head):
                # A member's brace initializer in a constructor's list.
                i = close
                continue
            if class_name is not None and "(" in head and top_level_paren(head.strip()) >= 0 \
                    and not re.search(r"=\s*$", head):
                # An inline definition: the declaration is what came before.
                handle_statement(head, class_name, access, counts)
                i = close
                statement_start = i
                continue
            if class_name is None and not re.search(r"\bnamespace\b|\bextern\s*\"", head):
                # A function body or initializer at namespace level.
                i = close
                continue
            if class_name is None:
                scan_scope(code, i + 1, close - 1, None, None, counts)
                i = close
                statement_start = i
                continue
            # A brace initializer of a data member: part of the statement.
            i = close
            continue
        i += 1


def handle_statement(statement, class_name, access, counts):
    if class_name is None or access not in ("public",):
        return
    # A statement may begin with an access label that ended a section.
    while True:
        m = ACCESS.match(statement)
        if not m:
            break
        statement = statement[m.end():]
    if is_public_function(statement, class_name):
        counts[class_name] += 1


# --- includes ---------------------------------------------------------------

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def resolve_include(root, source, name):
    """The included file as a path from root, or None when not ours."""
    local = os.path.normpath(os.path.join(os.path.dirname(source), name))
    if os.path.isfile(os.path.join(root, local)):
        return local
    if os.path.isfile(os.path.join(root, name)):
        return os.path.normpath(name)
    return None


# --- the tree ---------------------------------------------------------------


def product_files(root):
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        rel = "" if rel == "." else rel + "/"
        dirs[:] = sorted(d for d in dirs if not (rel + d + "/").startswith(NOT_PRODUCT)
                         and not d.startswith("."))
        for f in sorted(files):
            if f.endswith((".cpp", ".h")):
                yield rel + f


def check_tree(root, exempt_files=None, exempt_classes=None):
    exempt_files = EXEMPT_LONG_FILES if exempt_files is None else exempt_files
    exempt_classes = EXEMPT_LARGE_CLASSES if exempt_classes is None else exempt_classes
    problems = []
    long_files = set()
    large_classes = set()
    for path in product_files(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        lines = text.count("\n") + (0 if text.endswith("\n") or not text else 1)
        if lines > MAX_LINES:
            long_files.add(path)
            if path not in exempt_files:
                problems.append(f"{path}: {lines} lines, more than {MAX_LINES}")
        if path.endswith(".h"):
            for name, count in count_public_functions(text).items():
                if count > MAX_PUBLIC_FUNCTIONS:
                    large_classes.add(name)
                    if name not in exempt_classes:
                        problems.append(f"{path}: class {name} has {count} public functions, "
                                        f"more than {MAX_PUBLIC_FUNCTIONS}")
        source_layer = layer_of(path)
        if source_layer is None:
            continue
        for m in INCLUDE.finditer(text):
            target = resolve_include(root, path, m.group(1))
            if target is None:
                continue
            target_layer = layer_of(target)
            if target_layer is None or include_allowed(source_layer, target_layer):
                continue
            line = text.count("\n", 0, m.start()) + 1
            problems.append(f"{path}:{line}: includes {target}: {LAYER_NAMES[source_layer]} "
                            f"code may not include {LAYER_NAMES[target_layer]} code")
    for path in sorted(exempt_files - long_files):
        problems.append(f"{path} is within {MAX_LINES} lines now: take it off EXEMPT_LONG_FILES")
    for name in sorted(exempt_classes - large_classes):
        problems.append(f"class {name} has at most {MAX_PUBLIC_FUNCTIONS} public functions now: "
                        "take it off EXEMPT_LARGE_CLASSES")
    return problems


# --- the checker's own cases --------------------------------------------------

SELF_TEST_CASES = [
    # (what, header text, {class: expected public functions})
    ("struct members are public, class members private",
     "struct A { void f(); int g() const; int x; };\nclass B { void h(); };",
     {"A": 2, "B": 0}),
    ("constructors, destructors, assignment and deleted functions do not count",
     "class C {\n public:\n  explicit C(int);\n  ~C();\n  C& operator=(const C&);\n"
     "  C(const C&) = delete;\n  void reset() = delete;\n  bool operator==(const C&) const;\n};",
     {"C": 1}),
    ("inline bodies, overloads and static functions count once each",
     "class D {\n public:\n  int a() const { return a_; }\n  void set(int v) { a_ = v; }\n"
     "  void set(double v) { a_ = int(v); }\n  static D Make() { return D{}; }\n"
     " private:\n  int a_ = 0;\n  void hidden();\n};",
     {"D": 4}),
    ("Qt signals do not count, public slots do; Q_OBJECT and Q_PROPERTY are no statements",
     "class E : public QObject {\n  Q_OBJECT\n  Q_PROPERTY(int v READ v)\n public:\n"
     "  int v() const;\n public slots:\n  void go();\n signals:\n  void done(int);\n"
     " protected:\n  void inner();\n};",
     {"E": 2}),
    ("data members with initializers, function types and aliases are no functions",
     "struct F {\n  std::function<void(int)> callback;\n  QColor colour = QColor(1, 2, 3);\n"
     "  int table[3] = {1, 2, 3};\n  QString name{};\n  using Fn = int (*)(int);\n"
     "  enum class Kind { a, b };\n  friend void swap(F&, F&);\n  void run();\n};",
     {"F": 1}),
    ("a nested class counts on its own; comments and strings are ignored",
     "namespace n {\nclass G {\n public:\n  struct Row { int cell(int) const; };\n"
     "  void one();  // void two();\n  /* void three(); */\n  const char* t() { return \"x(); {\"; }\n"
     "};\n}  // namespace n\nvoid free_function() { int x = 0; }\n",
     {"G": 2, "Row": 1}),
    ("templates and trailing qualifiers",
     "class H {\n public:\n  template <typename T>\n  T get(int key) const;\n"
     "  virtual void paint() override;\n  auto size() const -> int;\n"
     "  H() : a_{1}, b_(2) {}\n private:\n  int a_, b_;\n};",
     {"H": 3}),
]

LAYER_CASES = [
    # (source, target, allowed)
    ("survey/survey_file.cpp", "common/files.h", True),
    ("common/files.cpp", "survey/survey_file.h", False),
    ("engine/indicators.cpp", "common/text.h", False),
    ("widgets/indicator_panel.cpp", "charts/growth_curves.h", True),
    ("charts/growth_curves.cpp", "widgets/form_kit.h", False),
    ("charts/growth_chart_window.cpp", "widgets/form_kit.h", True),
    ("calculator/calculator_window.cpp", "charts/growth_chart_window.h", True),
    ("widgets/indicator_panel.cpp", "calculator/calculator_window.h", False),
    ("individual/ui/assessment_window.cpp", "app/main_menu.h", False),
    ("app/main_menu.cpp", "survey/ui/survey_window.h", True),
    ("tools/survey/main.cpp", "survey_charts/survey_charts.h", True),
    ("tools/survey/main.cpp", "survey_charts/survey_chart_view.h", False),
    ("python/mensor_module.cpp", "tools/zscores/zscores_table.h", True),
    ("tools/zscores/main.cpp", "common/ui/widget_dialogs.h", False),
    ("survey/survey_rows.cpp", "tools/zscores/zscores_table.h", False),
]


# A small tree: (path, text); what check_tree must say about it.
TREE_FILES = [
    ("engine/calc.h", '#include "common/text.h"\n'),
    ("common/text.h", "int f();\n"),
    ("tests/long_test.cpp", "x\n" * 900),
    ("survey/long.cpp", "x\n" * 801),
    ("survey/exempt_long.cpp", "x\n" * 801),
    ("survey/exempt_short.cpp", "x\n" * 800),
    ("widgets/wide.h", "struct Wide {\n" + "".join(f"  void f{i}();\n" for i in range(26)) + "};\n"),
    ("widgets/narrow.h", "struct Narrow {\n" + "".join(f"  void f{i}();\n" for i in range(25)) + "};\n"),
]
TREE_PROBLEMS = [
    "engine/calc.h:1: includes common/text.h",
    "survey/long.cpp: 801 lines",
    "survey/exempt_short.cpp is within 800 lines now",
    "widgets/wide.h: class Wide has 26 public functions",
    "class Narrow has at most 25 public functions now",
]


def tree_self_test():
    import tempfile
    with tempfile.TemporaryDirectory() as root:
        for path, text in TREE_FILES:
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        problems = check_tree(root, {"survey/exempt_long.cpp", "survey/exempt_short.cpp"},
                              {"Narrow"})
    failures = [f"tree: expected a problem starting {p!r}" for p in TREE_PROBLEMS
                if not any(q.startswith(p) for q in problems)]
    failures += [f"tree: unexpected problem {q!r}" for q in problems
                 if not any(q.startswith(p) for p in TREE_PROBLEMS)]
    return failures


def self_test():
    failures = tree_self_test()
    for what, text, expected in SELF_TEST_CASES:
        got = count_public_functions(text)
        if got != expected:
            failures.append(f"{what}: expected {expected}, got {got}")
    for source, target, allowed in LAYER_CASES:
        got = include_allowed(layer_of(source), layer_of(target))
        if got != allowed:
            failures.append(f"{source} -> {target}: expected "
                            f"{'allowed' if allowed else 'refused'}")
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    problems = check_tree(argv[1])
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
