/*
 * Turns the command, option and exit-code tables of Arguments.h into text for other tools: a roff
 * manual page, a bash completion script and a zsh completion script. Each generator walks
 * kCommandSpecs, kOptionSpecs or kExitCodeSpecs in table order, so a row added to a table appears
 * in all three outputs with no edit here. Summaries may span lines; the man page joins them into
 * one, while zsh takes only the first line.
 */
#include "cli/Documentation.h"

#include <string>

#include "cli/Arguments.h"

namespace {

std::string Joined(const char* summary) {
    std::string text = summary;
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// When the summary has no newline, find returns npos and substr keeps the whole text.
std::string FirstLine(const char* summary) {
    const std::string text = summary;
    return text.substr(0, text.find('\n'));
}

// roff takes a backslash as an escape, a minus as a hyphen, and a line
// starting with a dot or quote as a request.
std::string Roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // Example: -y becomes \-y, and a text beginning with a dot gets the zero-width \& in front so
    // roff prints the line rather than taking it as a request.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

// Bold name, bold alias after a comma, then the italic value: --drive with value DIR gives
// \fB\-\-drive\fR \fI DIR\fR without the inner space.
std::string OptionLeft(const OptionSpec& o) {
    std::string left = "\\fB" + Roff(o.name) + "\\fR";
    if (o.alias) left += ", \\fB" + Roff(o.alias) + "\\fR";
    if (o.value) left += " \\fI" + Roff(o.value) + "\\fR";
    return left;
}

bool TakesValue(const OptionSpec& o) { return o.value != nullptr; }

// The names of the commands the predicate keeps, in table order and separated by single spaces;
// the completions use this for word lists and, after swapping spaces for bars, for case patterns.
std::string Words(bool (*keep)(const CommandSpec&)) {
    std::string words;
    for (size_t i = 0; i < kCommandSpecCount; ++i)
        if (keep(kCommandSpecs[i])) words += (words.empty() ? "" : " ") + std::string(kCommandSpecs[i].name);
    return words;
}

// Inside a single-quoted zsh word: the quote itself, and the characters
// _arguments gives a meaning to.
std::string ZshQuoted(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Example: it's becomes it'\''s, which closes the quote, adds an escaped quote and reopens
        // it.
        if (c == '\'')
            out += "'\\''";
        else if (c == ':' || c == '[' || c == ']')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string ManPage() {
    // The title line gives section 1, an empty date, the source and the manual's title.
    std::string page = ".TH VAULTKEEP 1 \"\" \"Vaultkeep\" \"User Commands\"\n";
    page += ".SH NAME\nvaultkeep \\- " + Roff(DescriptionText()) + "\n";
    page += ".SH SYNOPSIS\n.B vaultkeep\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIPATH\\fR...]\n";
    page += ".SH DESCRIPTION\n" + Roff(DescriptionText()) +
            " It writes exactly what the window writes: containers, scrambled names and the configuration file "
            "are interchangeable in both directions.\n.PP\n" +
            Roff(PasswordNote()) + "\n";
    page += ".SH COMMANDS\n";
    for (size_t i = 0; i < kCommandSpecCount; ++i) {
        const CommandSpec& c = kCommandSpecs[i];
        page += ".TP\n\\fB" + Roff(c.name) + "\\fR";
        // Commands with no operands have an empty string here, which the first-character test
        // skips.
        if (*c.operands) page += " \\fI" + Roff(c.operands) + "\\fR";
        page += "\n" + Roff(Joined(c.summary)) + "\n";
    }
    page += ".SH OPTIONS\n";
    for (size_t i = 0; i < kOptionSpecCount; ++i)
        page += ".TP\n" + OptionLeft(kOptionSpecs[i]) + "\n" + Roff(Joined(kOptionSpecs[i].summary)) + "\n";
    page += ".SH EXIT STATUS\n";
    for (size_t i = 0; i < kExitCodeSpecCount; ++i)
        page += ".TP\n.B " + std::to_string(kExitCodeSpecs[i].code) + "\n" + Roff(kExitCodeSpecs[i].meaning) + "\n";
    return page;
}

namespace {

// The shell's completion for an option's value, by what the value names.
const char* ByValueKind(ValueKind kind, const char* folder, const char* file, const char* other) {
    // kText and kNone both fall through to the last choice, so only folder and file values get
    // path completion.
    return kind == ValueKind::kFolder ? folder : kind == ValueKind::kFile ? file : other;
}

// The commands that take folders and those that take any path, each as a
// shell pattern of alternatives ("encrypt|decrypt").
struct PathCommands {
    std::string folders;
    std::string paths;
};

PathCommands CommandsByPathKind() {
    auto alternatives = [](std::string words) {
        for (char& c : words)
            if (c == ' ') c = '|';
        return words;
    };
    PathCommands commands;
    commands.folders = alternatives(
        Words([](const CommandSpec& c) { return c.paths == PathKind::kFolder || c.paths == PathKind::kMountPoint; }));
    commands.paths = alternatives(Words([](const CommandSpec& c) { return c.paths == PathKind::kPath; }));
    return commands;
}

}  // namespace

std::string BashCompletion() {
    std::string options, valued;
    for (size_t i = 0; i < kOptionSpecCount; ++i) {
        const OptionSpec& o = kOptionSpecs[i];
        options += (options.empty() ? "" : " ") + std::string(o.name);
        // valued collects the option names that take a value as a bar-separated case pattern; the
        // scan for the command word below uses it to skip each value.
        if (TakesValue(o)) valued += (valued.empty() ? "" : "|") + std::string(o.name);
    }
    std::string valueCases;
    for (size_t i = 0; i < kOptionSpecCount; ++i) {
        const OptionSpec& o = kOptionSpecs[i];
        if (!TakesValue(o)) continue;
        const char* action = ByValueKind(o.valueKind, "COMPREPLY=($(compgen -d -- \"$cur\"))",
                                         "COMPREPLY=($(compgen -f -- \"$cur\"))", "COMPREPLY=()");
        // When the previous word is an option taking a value, completion offers folders, files or
        // nothing by its kind and returns before any command is considered.
        valueCases += "        " + std::string(o.name) + ") " + action + "; return ;;\n";
    }
    const PathCommands commands = CommandsByPathKind();
    std::string script =
        "# bash completion for vaultkeep\n"
        "_vaultkeep()\n"
        "{\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    case $prev in\n" +
        valueCases +
        "    esac\n"
        "    if [[ $cur == -* ]]; then\n"
        "        COMPREPLY=($(compgen -W '" +
        options +
        "' -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    local i command=\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        case ${COMP_WORDS[i]} in\n"
        "            " +
        valued +
        ") ((i++)) ;;\n"
        "            -*) ;;\n"
        "            *) command=${COMP_WORDS[i]}; break ;;\n"
        "        esac\n"
        "    done\n"
        "    if [[ -z $command ]]; then\n"
        "        COMPREPLY=($(compgen -W '" +
        Words([](const CommandSpec&) { return true; }) +
        "' -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    case $command in\n"
        "        " +
        commands.folders +
        ") COMPREPLY=($(compgen -d -- \"$cur\")) ;;\n"
        "        " +
        commands.paths +
        ") COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n"
        "    esac\n"
        "}\n"
        "complete -o filenames -F _vaultkeep vaultkeep\n";
    return script;
}

std::string ZshCompletion() {
    std::string script = "#compdef vaultkeep\n\n_vaultkeep() {\n    local -a commands\n    commands=(\n";
    for (size_t i = 0; i < kCommandSpecCount; ++i)
        script += "        '" + ZshQuoted(kCommandSpecs[i].name) + ":" +
                  ZshQuoted(FirstLine(kCommandSpecs[i].summary)) + "'\n";
    script += "    )\n    local context state state_descr line\n    _arguments -s \\\n";
    for (size_t i = 0; i < kOptionSpecCount; ++i) {
        const OptionSpec& o = kOptionSpecs[i];
        const std::string description = "[" + ZshQuoted(FirstLine(o.summary)) + "]";
        std::string value;
        if (o.value) {
            // A text value gets a blank action, so zsh offers no completion for it.
            const char* action = ByValueKind(o.valueKind, "_files -/", "_files", " ");
            value = ":" + ZshQuoted(o.value) + ":" + action;
        }
        const std::string names =
            o.alias ? "(" + std::string(o.name) + " " + o.alias + ")'{" + o.name + "," + o.alias + "}'"
                    : std::string(o.name);
        script += "        '" + names + description + value + "' \\\n";
    }
    // The first word completes as a command and every later one goes to the path state, where the
    // command in words[1] picks folder or file completion.
    script += "        '1:command:->command' \\\n        '*::path:->path'\n";
    script += "    case $state in\n        command) _describe 'command' commands ;;\n        path)\n";
    script += "            case $words[1] in\n";
    const PathCommands commands = CommandsByPathKind();
    script += "                " + commands.folders + ") _files -/ ;;\n";
    script += "                " + commands.paths + ") _files ;;\n";
    script += "            esac ;;\n    esac\n}\n\n_vaultkeep \"$@\"\n";
    return script;
}
