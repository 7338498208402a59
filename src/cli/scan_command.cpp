// twinsweep-cli scan: the application's scan engine on the command line.

#include "base/json.hpp"
#include "cli/cli.hpp"
#include "cli/json_lines_sink.hpp"
#include "core/path_text.hpp"
#include "os/terminal.hpp"
#include "scan/scan.hpp"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <limits>
#include <optional>
#include <string>

namespace tws::cli {

namespace {

constexpr std::string_view scan_usage =
    "usage: twinsweep-cli scan [--deep] [--top] [--ext LIST] [--min-size N] [--exclude PATH]... [--skip-hidden]\n"
    "                          [--protect PATH]... [--json] [--events] PATH...\n"
    "  --deep          compare contents (SHA-256) instead of size and name\n"
    "  --top           look only at the entries directly in each folder\n"
    "  --ext LIST      only files with these extensions, comma-separated (jpg,png)\n"
    "  --min-size N    leave out files smaller than N bytes; K, M, G are 1024, 1024^2, 1024^3\n"
    "                  (the units of the sizes shown: 100K, 1M)\n"
    "  --exclude PATH  do not look inside this folder (repeatable)\n"
    "  --skip-hidden   leave out files and folders whose name starts with \".\"\n"
    "  --protect PATH  show the files in this folder but never offer them for removal (repeatable)\n"
    "  --json          print the result as JSON and nothing else\n"
    "  --events        print every event as a JSON line on stderr\n";

// What parse_options builds from the command line. request goes to the scan engine unchanged,
// while json and events merely choose how run_scan_command reports.
struct ScanOptions {
    ScanRequest request;
    bool json = false;
    bool events = false;
};

// Cuts at commas and drops empty items, so "jpg,,png," gives "jpg" and "png", and an empty list
// gives nothing. Spaces are kept as part of an item.
std::vector<std::string> split_list(std::string_view list) {
    std::vector<std::string> items;
    while (!list.empty()) {
        const auto comma = list.find(',');
        const std::string_view item = list.substr(0, comma);
        if (!item.empty()) {
            items.emplace_back(item);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        list.remove_prefix(comma + 1);
    }
    return items;
}

// "1500", "100K", "1M", "2G": bytes, with the 1024-based units that sizes are
// shown in.
std::optional<std::uint64_t> parse_byte_count(std::string_view text) {
    // The number of bits the unit stands for; 0 means plain bytes. "100K" sets 10 and leaves
    // "100", which ends as 100 << 10 = 102400.
    unsigned shift = 0;
    if (!text.empty()) {
        switch (text.back()) {
            case 'K':
            case 'k':
                shift = 10;
                break;
            case 'M':
            case 'm':
                shift = 20;
                break;
            case 'G':
            case 'g':
                shift = 30;
                break;
            default:
                break;
        }
        if (shift != 0) text.remove_suffix(1);
    }
    // Checked after the unit is removed, so "K" alone is refused as well. A sign, a space or a
    // decimal point is refused too: "1.5M" gives nullopt.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, because unsigned arithmetic would wrap silently. value * 10 +
        // digit fits exactly when value is at most (max - digit) / 10.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    // Refuses a number whose high bits the shift would push out. With G the largest count accepted
    // is 2^34 - 1.
    if (value > (std::numeric_limits<std::uint64_t>::max() >> shift)) return std::nullopt;
    return value << shift;
}

// The value of an option written "--name VALUE" or "--name=VALUE"; nullopt
// when arg is another option. Moves i past a separate value.
Expected<std::optional<std::string_view>> option_value(std::span<const std::string_view> args, std::size_t& i,
                                                       std::string_view name, std::string_view needs) {
    const std::string_view arg = args[i];
    if (arg == name) {
        // An error here means the option was recognised but is the last argument, which differs
        // from the empty optional for "not this option". Otherwise the next argument is taken as
        // the value whatever it looks like, even when it starts with "-".
        if (i + 1 == args.size()) return Error{"option " + std::string(name) + " needs " + std::string(needs)};
        return std::optional<std::string_view>(args[++i]);
    }
    // The "=" must follow the name directly, so "--extra" does not match "--ext". "--ext=" does
    // match and gives an empty value, which is still a value and not nullopt.
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        return std::optional<std::string_view>(arg.substr(name.size() + 1));
    }
    return std::optional<std::string_view>();
}

// Usage errors come back as the message to print.
Expected<ScanOptions> parse_options(std::span<const std::string_view> args) {
    ScanOptions options;
    // Set by "--"; from then on each argument is a path, so a folder named "--deep" can still be
    // scanned.
    bool only_paths = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // An empty argument and a lone "-" count as paths, not as options.
        if (only_paths || arg.empty() || arg.front() != '-' || arg == "-") {
            options.request.paths.emplace_back(arg);
        } else if (arg == "--") {
            only_paths = true;
        } else if (arg == "--deep") {
            options.request.scan_type = ScanType::deep;
        } else if (arg == "--top") {
            options.request.scan_depth = ScanDepth::top;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--events") {
            options.events = true;
        } else if (arg == "--skip-hidden") {
            options.request.skip_hidden = true;
        } else if (auto list = option_value(args, i, "--ext", "a comma-separated list of extensions"); !list) {
            // Each valued option has two tests: a failed Expected is an option without its value
            // and ends the parsing, while an empty optional lets the chain go on to the next name.
            // option_value leaves i alone when the name does not match, so the later tests look at
            // the same argument.
            return list.error();
        } else if (*list) {
            // Adds to the list, so "--ext jpg --ext png" equals "--ext jpg,png". For --min-size,
            // by contrast, the last one given wins.
            for (std::string& extension : split_list(**list)) {
                options.request.allowed_extensions.push_back(std::move(extension));
            }
        } else if (auto size = option_value(args, i, "--min-size", "a size in bytes"); !size) {
            return size.error();
        } else if (*size) {
            const auto bytes = parse_byte_count(**size);
            if (!bytes)
                return Error{"option --min-size takes a size such as 4096, 100K or 1M, not " + std::string(**size)};
            options.request.min_size = *bytes;
        } else if (auto folder = option_value(args, i, "--exclude", "a folder"); !folder) {
            return folder.error();
        } else if (*folder) {
            options.request.excluded_paths.emplace_back(**folder);
        } else if (auto kept = option_value(args, i, "--protect", "a folder"); !kept) {
            return kept.error();
        } else if (*kept) {
            options.request.protected_paths.emplace_back(**kept);
        } else {
            return Error{"unknown option " + std::string(arg)};
        }
    }
    // Can be checked only after the loop, since paths and options may come in any order.
    if (options.request.paths.empty()) {
        return Error{"no PATH given"};
    }
    return options;
}

// A one-line progress bar, redrawn in place on a terminal.
class ProgressBar final : public EventSink {
public:
    // Draws from the "scan-progress" event and ignores the others. A missing "progress" counts as
    // 0 and a missing "current_file" as an empty name.
    void emit(std::string_view event, const Json& payload) override {
        if (event != "scan-progress") {
            return;
        }
        const double percent = payload.value("progress", 0.0);
        std::string message = payload.value("current_file", std::string());
        constexpr int bar_width = 30;
        // 50 percent fills 15 of the 30 cells. The clamp keeps both repeat counts within 0 to 30;
        // a negative one would turn into a huge size in the casts below.
        const int filled = std::clamp(static_cast<int>(percent * bar_width / 100), 0, bar_width);
        std::string line = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                           std::string(static_cast<std::size_t>(bar_width - filled), ' ') + "] " +
                           std::to_string(static_cast<int>(percent)) + "% ";
        // What is left for the file name, with one column kept free so that the line does not wrap
        // and "\r" can return to its start. At 80 columns and 50 percent, line has 38 bytes and
        // room is 41. The comparison comes first because the unsigned subtraction would wrap on a
        // narrow terminal.
        const std::size_t room = terminal_width() > line.size() + 1 ? terminal_width() - line.size() - 1 : 0;
        if (message.size() > room) {
            message.resize(room);
            // Do not leave half a UTF-8 sequence at the cut.
            while (!message.empty() && (static_cast<unsigned char>(message.back()) & 0xC0) == 0x80) {
                message.pop_back();
            }
            // With the continuation bytes gone, the lead byte they belonged to may be last, and it
            // goes too. A character that just fitted is dropped as well, which costs one character
            // of the name but leaves no broken sequence.
            if (!message.empty() && static_cast<unsigned char>(message.back()) >= 0xC0) {
                message.pop_back();
            }
        }
        // The escape sequence erases from the cursor to the end of the line, so a shorter name
        // leaves no remains of a longer one before it.
        std::cerr << line << message << "\x1b[K" << std::flush;
        m_drawn = true;
    }

    // Writes nothing unless a bar was drawn, so the caller can call it whichever sink was in use,
    // and a redirected stderr gets no escape sequences from it.
    void clear() {
        if (m_drawn) {
            std::cerr << "\r\x1b[K" << std::flush;
        }
    }

private:
    static std::size_t terminal_width() {
        // A count of 0 means there is no width to go by, and 80 columns are assumed.
        const std::size_t columns = os::error_stream_columns();
        return columns > 0 ? columns : 80;
    }
    bool m_drawn = false;
};

// File names may hold control characters; written raw they would drive the terminal.
void append_printable(std::string& out, std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // An escape byte 0x1B becomes the four characters \x1b: the high half gives "1", the low
        // half "b". Bytes from 0x80 up pass unchanged, so UTF-8 names stay readable.
        if (byte < 0x20 || byte == 0x7F) {
            static constexpr std::string_view hex = "0123456789abcdef";
            out.append("\\x").push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0xF]);
        } else {
            out.push_back(c);
        }
    }
}

// The groups as a person reads them, written in large pieces: a scan can
// list hundreds of thousands of files.
void print_groups(const ScanResult& result) {
    std::string out;
    // Hands the collected text to stdout and empties the buffer, ready for the next groups.
    const auto write_out = [&out] {
        std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
        out.clear();
    };
    std::uint64_t reclaimable = 0;
    for (const DuplicateGroup& group : result.groups) {
        append_printable(out, group.group_name);
        out.append("  (")
            .append(comparison_method(group.kind))
            .append(", ")
            .append(match_percentage(group.kind))
            .append(")\n  ");
        out.append(group.size_matches).append(", ").append(group.formatted_total_size).append(" reclaimable\n");
        for (const DuplicateFile& file : group.files) {
            out.append("    ");
            append_printable(out, file.full_path);
            out.append("  ").append(file.formatted_size());
            if (file.protection != os::Protection::none) {
                out.append("  protected: ").append(os::protection_code(file.protection));
            }
            out.push_back('\n');
        }
        out.push_back('\n');
        // Adds the byte counts rather than the formatted sizes, so the total in the last line is
        // not a sum of rounded figures.
        reclaimable += group.total_size;
        // Looked at once per group, so the buffer may pass 64 KiB by the length of one group's
        // text. What remains after the last group goes out with the final write_out.
        if (out.size() > std::size_t{64} * 1024) {
            write_out();
        }
    }
    for (const SkippedItem& skipped : result.skipped_items) {
        out.append("skipped: ");
        append_printable(out, skipped.path);
        out.append(" (").append(skipped.reason()).append(")\n");
    }
    out.append(std::to_string(result.groups.size())).append(result.groups.size() == 1 ? " group, " : " groups, ");
    out.append(format_size(reclaimable)).append(" reclaimable\n");
    write_out();
}

}  // namespace

int run_scan_command(std::span<const std::string_view> args) {
    // Looks through the arguments before parsing, so help is printed even without a PATH or beside
    // a wrong option. It also wins where "-h" stands after "--" or as another option's value.
    if (std::any_of(args.begin(), args.end(), [](std::string_view arg) { return arg == "--help" || arg == "-h"; })) {
        std::cout << scan_usage;
        return 0;
    }
    auto options = parse_options(args);
    if (!options) {
        // Goes to stderr, so a program that reads the result from stdout does not receive the
        // usage text as data.
        std::cerr << "twinsweep-cli scan: " << options.error().message << '\n' << scan_usage;
        return 2;
    }
    JsonLinesSink json_lines(std::cerr);
    ProgressBar bar;
    NullEventSink quiet;
    // Points at one of the three local sinks, which outlive the scan. The event lines and the bar
    // both write to stderr, so --events rules out the bar; with neither --events nor a terminal
    // the events are dropped.
    EventSink* events = &quiet;
    if (options->events) {
        events = &json_lines;
    } else if (os::error_stream_is_terminal()) {
        events = &bar;
    }
    const ScanResult result = run_scan(options->request, *events);
    // Has to come before the result is printed: stdout and stderr may be the same terminal, and
    // the first line would otherwise land on the bar.
    bar.clear();
    if (options->json) {
        std::cout << to_json_text(Json(result)) << '\n';
    } else {
        print_groups(result);
    }
    // An error recorded on stdout by this point gives 1, which a caller can tell from the 2 of a
    // usage error.
    return std::cout.good() ? 0 : 1;
}

}  // namespace tws::cli
