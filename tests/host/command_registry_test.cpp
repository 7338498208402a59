/*
 * Runs the backend commands through their registry, by name and with JSON arguments, against small
 * file trees. A call is looked up, its arguments are read, and only then does it work with a
 * context made of an event sink and the shared state; the tests check the answer, the events sent
 * and what is left on disk. The later tests switch on the limit to listed files, where a scan has
 * to come first: it fills the results list that removing, linking and restoring then consult and
 * update. The last test uses the argument check alone, which takes no context.
 */
#include "host/command_registry.hpp"
#include "scan/records.hpp"
#include "support/platform.hpp"
#include "support/recording_sink.hpp"
#include "support/temp_tree.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <new>
#include <stdexcept>
#include <system_error>

namespace tws {
namespace {

using test::TempTree;
namespace platform = test::platform;

TEST(CommandRegistry, HoldsTheCommandsWithTheirModes) {
    std::vector<std::pair<std::string, CommandMode>> registered;
    // Names and modes are compared as a sequence, so a command that is added, moved or given
    // another mode must be changed here too.
    for (const Command& command : commands()) registered.emplace_back(command.name, command.mode);
    using enum CommandMode;
    EXPECT_EQ(registered, (std::vector<std::pair<std::string, CommandMode>>{
                              {"scan_duplicates", background},
                              {"cancel_action", inline_call},
                              {"delete_files", background},
                              {"permanently_delete_files", background},
                              {"move_files_to_folder", background},
                              {"get_path_info", background},
                              {"get_system_drives", inline_call},
                              {"get_home_dir", inline_call},
                              {"get_system_icon", background},
                              {"open_url", background},
                              {"open_path", background},
                              {"reveal_path", background},
                              {"get_thumbnail", background},
                              {"link_files", background},
                              {"restore_files", background},
                          }));
    // Names are matched with their case; the registered one is delete_files.
    EXPECT_EQ(find_command("Delete_files"), nullptr);
}

TEST(CommandRegistry, RejectsUnknownNamesAndBadArgumentsBeforeAnyWork) {
    // Each line of the description makes one entry: "a = 1" a file with that content, "target/" an
    // empty folder.
    TempTree tree("a = 1\ntarget/\n");
    test::RecordingSink sink;
    AppState state;
    CommandContext context{sink, state};
    const std::string file = tree.path("a");
    struct Case {
        std::string name;
        Json args;
        std::string error;
    };
    // The rows go from an unknown name through missing keys and wrong types to values out of
    // range, and end with refusals that need the state, such as a path that is not listed. Each
    // expects the complete message, since callers see that text.
    const std::vector<Case> cases = {
        {"remove_everything", {{"files", {file}}}, "command remove_everything not found"},
        {"move_files_to_folder",
         {{"files", {file}}},
         "invalid args `targetDir` for command `move_files_to_folder`: missing required key targetDir"},
        {"move_files_to_folder",
         {{"files", {file}}, {"targetDir", 3}},
         "invalid args `targetDir` for command `move_files_to_folder`: expected a string, found number"},
        {"permanently_delete_files",
         {{"files", file}},
         "invalid args `files` for command `permanently_delete_files`: expected an array of paths or file objects, "
         "found string"},
        {"get_path_info", Json::object(), "invalid args `path` for command `get_path_info`: missing required key path"},
        {"open_url", {{"url", nullptr}}, "invalid args `url` for command `open_url`: expected a string, found null"},
        {"scan_duplicates",
         {{"paths", {file}}},
         "invalid args `scanType` for command `scan_duplicates`: missing required key scanType"},
        {"move_files_to_folder",
         {{"files", {file}}, {"targetDir", tree.path("target")}, {"keepStructure", "yes"}},
         "invalid args `keepStructure` for command `move_files_to_folder`: expected a boolean, found string"},
        {"get_thumbnail",
         {{"path", file}, {"size", 0}},
         "invalid args `size` for command `get_thumbnail`: expected a whole number from 1"},
        {"get_thumbnail",
         {{"path", file}, {"size", -5}},
         "invalid args `size` for command `get_thumbnail`: expected a whole number, not negative"},
        {"link_files",
         {{"files", {file}}, {"mode", "symlink"}},
         R"(invalid args `mode` for command `link_files`: expected "hardlink" or "clone")"},
        {"open_path", {{"path", file}}, "Refused: " + file + " is not in the current results list"},
        {"reveal_path", {{"path", file}}, "Refused: " + file + " is not in the current results list"},
        {"restore_files",
         {{"items", {file}}},
         "invalid args `items` for command `restore_files`: expected an array of [path, entry] pairs, entry a path "
         "or {\"path\", \"device\", \"inode\", \"size\", \"modified\"}"},
        // A trash entry without its identity would restore whatever is there now.
        {"restore_files",
         {{"items", Json::array({Json::array({file, Json{{"path", tree.path("target/a")}, {"inode", 7}}})})}},
         "invalid args `items` for command `restore_files`: a trash entry needs a whole number \"device\""},
    };
    for (const auto& [name, args, error] : cases) {
        const auto answer = invoke_command(name, args, context);
        ASSERT_FALSE(answer) << name;
        EXPECT_EQ(answer.error().message, error);
    }
    // Checked once after all the rows: one progress event from any of them would show that a
    // command had begun its work.
    EXPECT_TRUE(sink.events().empty());
    EXPECT_TRUE(tree.exists("a"));
}

TEST(CommandRegistry, APathWithANulByteRefusesTheCallBeforeAnyWork) {
    TempTree tree("victim.txt = unique\nd/dup.txt = copy\nd/keep.txt = copy\ntarget/\n");
    test::RecordingSink sink;
    AppState state;
    CommandContext context{sink, state};
    // The system would stop reading at the NUL and act on victim.txt.
    const std::string victim = tree.path("victim.txt") + std::string(1, '\0') + "/d/dup.txt";
    const std::string dup = tree.path("d/dup.txt");
    const std::string target = tree.path("target");
    struct Case {
        std::string name;
        // The argument the message must name. It is the top-level key even where the path sits
        // deeper: a bad kept copy is reported under files, a bad trash entry under items.
        std::string key;
        Json args;
    };
    // Several rows put a good path before the bad one. Had the command worked through its list as
    // it read it, d/dup.txt would be gone by the time the refusal came.
    const std::vector<Case> cases = {
        {"delete_files", "files", {{"files", {dup, victim}}}},
        {"permanently_delete_files", "files", {{"files", {victim}}}},
        {"permanently_delete_files", "files", {{"files", {Json{{"path", victim}, {"size", 6}}}}}},
        {"permanently_delete_files",
         "files",
         {{"files", {Json{{"path", dup}, {"keptCopies", {Json{{"path", victim}}}}}}}}},
        {"move_files_to_folder", "files", {{"files", {dup, victim}}, {"targetDir", target}}},
        {"move_files_to_folder", "targetDir", {{"files", {dup}}, {"targetDir", target + std::string(1, '\0') + "/x"}}},
        {"get_path_info", "path", {{"path", victim}}},
        {"get_system_icon", "path", {{"path", victim}}},
        {"open_path", "path", {{"path", victim}}},
        {"reveal_path", "path", {{"path", victim}}},
        {"get_thumbnail", "path", {{"path", victim}}},
        {"restore_files", "items", {{"items", Json::array({Json::array({victim, dup})})}}},
        {"restore_files",
         "items",
         {{"items", Json::array({Json::array({dup, Json{{"path", victim}, {"device", 1}, {"inode", 2}}})})}}},
        {"scan_duplicates",
         "excludedPaths",
         {{"paths", {tree.path("d")}},
          {"scanType", "deep"},
          {"scanDepth", "all"},
          {"allowedExtensions", Json::array()},
          {"excludedPaths", {victim}}}},
        {"scan_duplicates", "paths", {{"paths", {tree.path("d"), victim}}, {"scanType", "deep"}}},
    };
    for (const auto& [name, key, args] : cases) {
        const auto answer = invoke_command(name, args, context);
        ASSERT_FALSE(answer) << name << " " << key;
        EXPECT_EQ(answer.error().message,
                  "invalid args `" + key + "` for command `" + name + "`: path contains a NUL byte");
    }
    EXPECT_TRUE(sink.events().empty());
    // The content is read, not just the name looked up, so a file replaced by another one would be
    // noticed too.
    EXPECT_EQ(tree.read("victim.txt"), "unique");
    EXPECT_TRUE(tree.exists("d/dup.txt"));
}

TEST(CommandRegistry, RunsCommandsWithTheSharedCancelFlag) {
    TempTree tree("a = 1\ntarget/\n");
    test::RecordingSink sink;
    AppState state;
    CommandContext context{sink, state};

    // The command has nothing to report, so its answer is a JSON null inside a successful result,
    // not an error.
    EXPECT_EQ(invoke_command("cancel_action", Json::object(), context)->dump(), "null");
    EXPECT_TRUE(state.cancel_flag->load());

    // The extra window key is ignored; the action clears the flag first, so a
    // cancel that came before it is the page's to send again.
    const Json args = {{"files", {tree.path("a")}}, {"targetDir", tree.path("target")}, {"window", "main"}};
    const auto moved = invoke_command("move_files_to_folder", args, context);
    ASSERT_TRUE(moved) << moved.error().message;
    // The whole answer is compared, so the lists that stay empty must still be present. Each entry
    // of moved is a pair of the old and the new path.
    EXPECT_EQ(*moved, (Json{{"successful", {tree.path("a")}},
                            {"failed", Json::array()},
                            {"moved", Json::array({Json::array({tree.path("a"), tree.path("target/a")})})},
                            {"failed_codes", Json::array()}}));
    EXPECT_FALSE(state.cancel_flag->load());
    EXPECT_TRUE(tree.exists("target/a"));
    // Moving a single file sends two events; more or fewer would change what the page sees of the
    // progress.
    EXPECT_EQ(sink.events().size(), 2U);

    // A path that does not exist is an ordinary answer of null, not a failed call.
    EXPECT_EQ(*invoke_command("get_path_info", {{"path", tree.path("missing")}}, context), Json(nullptr));
}

// An exception that ends a command answers the call with an Error of its
// kind: memory that ran out says so, and a file system's failure keeps its
// code, condition and path. Here it comes from the first progress event, so
// the action touched nothing.
TEST(CommandRegistry, AnExceptionEndsTheCallWithAnErrorOfItsKind) {
    TempTree tree("a = 1\ntarget/\n");
    const std::string missing = tree.path("missing");
    const std::string failed = "command move_files_to_folder failed: ";
    // The conditions of std::errc have the values of the errno constants, so the enumerator gives
    // the number the error must carry.
    const int not_found = static_cast<int>(std::errc::no_such_file_or_directory);
    struct Case {
        std::string what;
        // Run by the sink when an event arrives, so the exception starts in the middle of the
        // command and has to pass through the code that runs it.
        std::function<void()> fail;
        // Only the start is compared because the standard library adds text of its own to what()
        // for system and file system errors, and that differs between implementations.
        std::string message_start;
        ErrorCondition condition;
        int code;
        std::string path;
    };
    const std::vector<Case> cases{
        {"memory", [] { throw std::bad_alloc(); }, failed + "out of memory", ErrorCondition::other, 0, ""},
        {"file system",
         [&] {
             throw std::filesystem::filesystem_error("cannot read", missing,
                                                     std::make_error_code(std::errc::no_such_file_or_directory));
         },
         failed + "filesystem error: cannot read", ErrorCondition::not_found, not_found, missing},
        {"system", [] { throw std::system_error(std::make_error_code(std::errc::permission_denied), "cannot lock"); },
         failed + "cannot lock", ErrorCondition::permission_denied, static_cast<int>(std::errc::permission_denied), ""},
        {"other", [] { throw std::runtime_error("broken"); }, failed + "broken", ErrorCondition::other, 0, ""},
        {"unknown", [] { throw 7; }, failed + "an exception of an unknown kind", ErrorCondition::other, 0, ""},
    };
    // Each case gets a fresh sink and state, but the tree is shared; that works only as long as no
    // case moves the file, which the last check of the loop confirms.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::RecordingSink sink([&](const test::RecordedEvent&) { c.fail(); });
        AppState state;
        CommandContext context{sink, state};
        const Json args = {{"files", {tree.path("a")}}, {"targetDir", tree.path("target")}};
        const auto answer = invoke_command("move_files_to_folder", args, context);
        ASSERT_FALSE(answer);
        EXPECT_TRUE(answer.error().message.starts_with(c.message_start)) << answer.error().message;
        EXPECT_EQ(answer.error().condition, c.condition);
        EXPECT_EQ(answer.error().code, c.code);
        EXPECT_EQ(answer.error().path, c.path);
        EXPECT_TRUE(tree.exists("a"));
    }
}

TEST(CommandRegistry, PathInfoStopsOnTheCallsOwnCancelFlag) {
    TempTree tree("data/a = 12345\ndata/sub/b = 100*x\n");
    test::RecordingSink sink;
    AppState state;
    CommandContext context{sink, state};
    const Json args = {{"path", tree.path("data")}};
    // The size of a folder is the sum of the files below it at any depth: 5 bytes in a and 100 in
    // sub/b give 105.
    EXPECT_EQ(*invoke_command("get_path_info", args, context), (Json{{"is_dir", true}, {"size", 105}}));

    // This flag belongs to the one call's context and the command does not clear it, so it is
    // still set for the file asked about below.
    context.call_cancelled->store(true);
    const auto cancelled = invoke_command("get_path_info", args, context);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().message, "path info cancelled");
    // A file needs no walk: its answer comes whatever the flag says.
    EXPECT_EQ(*invoke_command("get_path_info", {{"path", tree.path("data/a")}}, context),
              (Json{{"is_dir", false}, {"size", 5}}));
    // The file actions' shared flag is another matter.
    EXPECT_FALSE(state.cancel_flag->load());
}

// Groups of many sizes (so the final sort moves them), name-only ones too in
// the quick scan: the page rebuilds the list from the batches and the
// answer's order, which must give the full answer's groups exactly.
TEST(CommandRegistry, AnAnswerWithoutTheStreamedGroupsNamesTheirFinalOrder) {
    // The two solo files share a name but neither size nor content, so only the quick scan, which
    // goes by name, groups them.
    std::string description = "n/solo.txt = aa\nm/solo.txt = bbbb\n";
    for (int i = 0; i < 57; ++i) {
        // The run lengths jump about between 1 and 23 as i grows: 1 for i = 0, 15 for i = 1, 6 for
        // i = 2. Groups are therefore not made in order of size, and the final sort has something
        // to do. The number added after the run keeps the contents of different i apart.
        const std::string content(static_cast<std::size_t>((i * 37) % 23 + 1), static_cast<char>('a' + i % 26));
        const std::string number = std::to_string(i);
        // The same name and content in two folders makes each i a pair for either kind of scan, 57
        // pairs in all.
        for (const std::string_view folder : {"d/f", "e/f"}) {
            description.append(folder).append(number).append(".txt = ").append(content).append(number).append("\n");
        }
    }
    TempTree tree(description);
    for (const std::string type : {"deep", "quick"}) {
        AppState state;
        test::RecordingSink full_sink;
        CommandContext full_context{full_sink, state};
        Json args = {
            {"paths", {tree.root()}}, {"scanType", type}, {"scanDepth", "all"}, {"allowedExtensions", Json::array()}};
        // The run without omitStreamed comes first and serves as the reference for the second one
        // over the same tree.
        const auto full = invoke_command("scan_duplicates", args, full_context);
        ASSERT_TRUE(full) << full.error().message;

        test::RecordingSink sink;
        CommandContext context{sink, state};
        args["omitStreamed"] = true;
        const auto answer = invoke_command("scan_duplicates", args, context);
        ASSERT_TRUE(answer) << answer.error().message;
        EXPECT_EQ((*answer)["groups"], Json::array()) << type;
        EXPECT_EQ((*answer)["skipped_items"], (*full)["skipped_items"]);

        std::map<std::string, Json> streamed;
        std::size_t batches = 0;
        // Other events go through the same sink, so the batches are picked out by name. Groups are
        // stored by id, because the order in which they arrive is not the final one.
        for (const auto& event : sink.events()) {
            if (event.name != "duplicates-batch") continue;
            ++batches;
            for (const Json& group : event.payload) streamed.emplace(group["id"].get<std::string>(), group);
        }
        Json rebuilt = Json::array();
        // Using at() makes an id that was named in the order but never streamed throw, where
        // operator[] would quietly put in an empty group.
        for (const Json& id : (*answer)["group_order"]) rebuilt.push_back(streamed.at(id.get<std::string>()));
        // With one or two batches the arrival order might match the final one by chance, so the
        // tree must be large enough to give several.
        EXPECT_GT(batches, 5U) << type;
        EXPECT_EQ(rebuilt, (*full)["groups"]) << type;
        // The paths the desktop may open still come from every group.
        EXPECT_TRUE(state.result_paths.check(tree.path("e/f56.txt"))) << type;
    }
    EXPECT_EQ(tree.read("n/solo.txt"), "aa");
}

// The commands as the application runs them: actions only on listed files.
struct InTheApplication {
    InTheApplication() { state.actions_limited_to_results = true; }
    test::RecordingSink sink;
    AppState state;
    CommandContext context{sink, state};
};

// A scan as the application runs it: its files become the results list.
bool scan_into_list(CommandContext& context, const std::vector<std::string>& roots, const std::string& type) {
    // True means the scan gave an answer, not that it found anything; a test that relies on a
    // listed file finds that out from its first action.
    const auto answer = invoke_command(
        "scan_duplicates",
        {{"paths", roots}, {"scanType", type}, {"scanDepth", "all"}, {"allowedExtensions", Json::array()}}, context);
    return answer.has_value();
}

// What the page sends of a file is never trusted in the application: the
// host takes the stamp the scan recorded, kept copies only from the file's
// own group, and compares contents wherever the scan did not.
TEST(CommandRegistry, InTheApplicationTheActionsTakeOnlyListedFilesAsTheScanSawThem) {
    // The files serve different checks: d holds a true pair, q and r hold files alike in name and
    // length but not in content, and free.txt matches the pair in d but lies outside all the
    // scanned folders.
    TempTree tree("d/a.txt = same\nd/b.txt = same\nq/x.txt = one\nr/x.txt = two\nfree.txt = same\n");
    InTheApplication app;
    CommandContext& context = app.context;
    for (const std::string type : {"deep", "quick"}) {
        // The deep scan runs first and lists the pair in d; the quick scan then replaces that list
        // with the two x.txt files.
        const std::vector<std::string> roots =
            type == "deep" ? std::vector{tree.path("d")} : std::vector{tree.path("q"), tree.path("r")};
        ASSERT_TRUE(scan_into_list(context, roots, type));
    }
    // Only the last scan's files are listed now.
    const auto remove = [&](const Json& files) {
        // A refused file does not fail the call: the call succeeds and the file stands in failed
        // with its reason. The helper therefore expects an answer even where nothing may be
        // removed.
        auto answer = invoke_command("permanently_delete_files", {{"files", files}}, context);
        EXPECT_TRUE(answer) << answer.error().message;
        return answer ? (*answer)["failed"] : Json();
    };
    const auto refused = [](const std::string& path, const std::string& reason) {
        return Json::array({Json::array({path, reason})});
    };
    const std::string a = tree.path("d/a.txt");
    // This file was listed by the first scan and is still on disk, so the refusal shows that the
    // second scan replaced the list and did not add to it.
    EXPECT_EQ(remove({a}), refused(a, "Refused: " + a + " is not in the current results list"));

    // The quick group's contents differ; a page that says not to compare them is not heeded.
    const std::string x = tree.path("q/x.txt");
    // The kept copy is a true member of the group, so only the comparison of contents can stop
    // this removal: "one" and "two" have the same length.
    EXPECT_EQ(remove({{{"path", x}, {"keptCopies", {{{"path", tree.path("r/x.txt")}}}}, {"compareContent", false}}}),
              refused(x, "not removed: its content differs from the copy you keep"));
    // A kept copy from outside the group does not count.
    EXPECT_EQ(remove({{{"path", x}, {"keptCopies", {{{"path", tree.path("free.txt")}}}}}}),
              refused(x, "not removed: the copy you keep is gone or changed"));
    EXPECT_EQ(tree.read("q/x.txt"), "one");

    // A late answer of a scan started before the last one changes nothing.
    ResultPaths list;
    // Each start hands out a number that the scan gives back with its result. Only the latest
    // number is accepted, so the result under early is dropped and the same result under late is
    // taken.
    const std::uint64_t early = list.start_scan();
    const std::uint64_t late = list.start_scan();
    ScanResult answer;
    DuplicateGroup group;
    group.files = {DuplicateFile{.full_path = a}, DuplicateFile{.full_path = x}};
    answer.groups.push_back(group);
    list.remember(answer, early);
    EXPECT_FALSE(list.holds(a));
    list.remember(answer, late);
    EXPECT_TRUE(list.holds(a));
}

// Hard links move the kept copy's status-change time: the list takes the new
// stamp over, so the next action of the group still finds its kept copy as
// listed, and the replaced files leave the list as removed files do.
TEST(CommandRegistry, InTheApplicationLinksKeepTheListTrueToTheDisk) {
    // All four files have the same content, 3000 bytes of p. Only those in d are scanned, so
    // free.jpg could serve as a copy by its content but is not listed.
    TempTree tree("d/kept.jpg = 3000*p\nd/a.jpg = 3000*p\nd/b.jpg = 3000*p\nfree.jpg = 3000*p\n");
    InTheApplication app;
    CommandContext& context = app.context;
    AppState& state = app.state;
    ASSERT_TRUE(scan_into_list(context, {tree.path("d")}, "deep"));
    const auto link = [&](const std::string& marked, const std::string& kept) {
        const Json files = {{{"path", marked}, {"keptCopies", {{{"path", kept}}}}}};
        auto answer = invoke_command("link_files", {{"files", files}, {"mode", "hardlink"}}, context);
        EXPECT_TRUE(answer) << answer.error().message;
        return answer ? *answer : Json();
    };
    const std::string kept = tree.path("d/kept.jpg");
    // The second turn is the one that matters: the first link has already changed the status of
    // kept.jpg, and a list that still held the old stamp would refuse it as changed.
    for (const std::string name : {"d/a.jpg", "d/b.jpg"}) {
        const Json answer = link(tree.path(name), kept);
        EXPECT_EQ(answer["successful"], Json::array({tree.path(name)})) << answer.dump();
        // Equal identities mean that both names now lead to one and the same file, which equal
        // contents alone would not show.
        EXPECT_EQ(platform::file_identity(tree.path(name)), platform::file_identity(kept));
    }
    EXPECT_FALSE(state.result_paths.holds(tree.path("d/a.jpg")));
    EXPECT_TRUE(state.result_paths.holds(kept));
    const std::string a = tree.path("d/a.jpg");
    // The name a.jpg still exists, now as a link to the kept file, but it has left the list and so
    // cannot be acted on again.
    EXPECT_EQ(link(a, kept)["failed"],
              Json::array({Json::array({a, "Refused: " + a + " is not in the current results list"})}));
    // Here kept.jpg is the file to be replaced. It is listed and passes that test, so the refusal
    // comes from the copy: free.jpg is not in its group.
    EXPECT_EQ(link(kept, tree.path("free.jpg"))["failed"],
              Json::array({Json::array({kept, "not linked: the copy you keep is gone or changed"})}));
}

// In the application a restore takes only what the actions put away since
// the last scan, as they left it, and what is back joins the list again.
TEST(CommandRegistry, InTheApplicationARestoreTakesOnlyWhatTheActionsPutAwaySinceTheScan) {
    TempTree tree("d/a.txt = same\nd/b.txt = same\nd/c.txt = same\ntarget/\n");
    InTheApplication app;
    CommandContext& context = app.context;
    const auto invoke = [&](std::string_view name, const Json& args) {
        auto answer = invoke_command(name, args, context);
        EXPECT_TRUE(answer) << answer.error().message;
        return answer ? *answer : Json();
    };
    ASSERT_TRUE(scan_into_list(context, {tree.path("d")}, "deep"));
    const std::string a = tree.path("d/a.txt");
    const std::string b = tree.path("d/b.txt");
    const auto move = [&](const std::string& path) {
        // The moved pairs have the form that restore_files takes as items, so an answer can be
        // passed straight back to undo the move.
        return invoke("move_files_to_folder", {{"files", {path}}, {"targetDir", tree.path("target")}})["moved"];
    };
    const Json moved = move(b);
    ASSERT_EQ(moved, Json::array({Json::array({b, tree.path("target/b.txt")})}));
    const auto refused = [](const std::string& path) {
        return Json::array(
            {Json::array({path, "Refused: " + path + " was not put away by an action since the last scan"})});
    };
    // A file no action put there is not taken for one.
    EXPECT_EQ(
        invoke("restore_files", {{"items", Json::array({Json::array({a, tree.path("target/b.txt")})})}})["failed"],
        refused(a));

    const Json restored = invoke("restore_files", {{"items", moved}});
    EXPECT_EQ(restored, (Json{{"successful", {b}}, {"failed", Json::array()}, {"failed_codes", Json::array()}}));
    EXPECT_EQ(tree.read("d/b.txt"), "same");
    // A successful restore uses up its record, so the same request is refused the second time.
    EXPECT_EQ(invoke("restore_files", {{"items", moved}})["failed"], refused(b));
    // Back in the list as it is now, so an action takes it again.
    EXPECT_TRUE(app.state.result_paths.holds(b));
    // The same pair comes back only if the restore really freed the name target/b.txt and listed
    // b.txt again.
    EXPECT_EQ(move(b), moved);

    // A new scan: what the actions put away before is no longer offered back.
    ASSERT_TRUE(scan_into_list(context, {tree.path("d")}, "deep"));
    // The file was moved once more just above, so there was a fresh record of it until this scan.
    // The refusal leaves it in target, where the last check finds it.
    EXPECT_EQ(invoke("restore_files", {{"items", moved}})["failed"], refused(b));
    EXPECT_TRUE(tree.exists("target/b.txt"));
}

TEST(CommandRegistry, ChecksArgumentsWithoutDoingTheWork) {
    TempTree tree("a = 1\ntarget/\n");
    const std::string file = tree.path("a");
    // A cancel that ran would set the shared flag; a scan or an action would
    // send events; neither has a context to do it with here.
    for (const auto& [name, args] : std::vector<std::pair<std::string, Json>>{
             {"scan_duplicates",
              {{"paths", {tree.root()}},
               {"scanType", "deep"},
               {"scanDepth", "all"},
               {"allowedExtensions", Json::array()}}},
             {"cancel_action", Json::object()},
             {"delete_files", {{"files", {file}}}},
             {"permanently_delete_files", {{"files", {file}}}},
             {"move_files_to_folder", {{"files", {file}}, {"targetDir", tree.path("target")}}},
             {"get_path_info", {{"path", tree.root()}}},
             {"get_system_drives", Json::object()},
             {"get_home_dir", Json::object()},
             {"get_system_icon", {{"path", file}}},
             {"open_url", {{"url", "https://example.com/"}}},
             {"open_path", {{"path", file}}},
             {"reveal_path", {{"path", file}}},
             {"get_thumbnail", {{"path", file}, {"size", 64}}},
             {"link_files", {{"files", {file}}, {"mode", "clone"}}},
             {"restore_files", {{"items", Json::array({Json::array({file, tree.path("target/a")})})}}},
         }) {
        const Command* command = find_command(name);
        ASSERT_NE(command, nullptr) << name;
        // The check hands back only a status: success without a value, or the error that a run
        // with the same arguments would give.
        const Status checked = command->check(args);
        EXPECT_TRUE(checked) << name << ": " << checked.error().message;
    }
    // The file is still in place and nothing has appeared in target, so neither the delete nor the
    // move and restore rows did any work.
    EXPECT_TRUE(tree.exists("a"));
    EXPECT_FALSE(tree.exists("target/a"));

    // The refusals come from the check as from the run, the address ones included.
    const std::string attach = "mailto:a@example.com?attach=/etc/passwd";
    const std::string refused = "Refused to open " + attach + ": mail addresses that attach files are not opened";
    // The same text is expected from the check and from the run below, so a caller that only
    // checks learns of this refusal too.
    EXPECT_EQ(find_command("open_url")->check({{"url", attach}}).error().message, refused);
    test::RecordingSink sink;
    AppState state;
    CommandContext context{sink, state};
    EXPECT_EQ(invoke_command("open_url", {{"url", attach}}, context).error().message, refused);
    EXPECT_EQ(find_command("get_path_info")->check({{"path", 1}}).error().message,
              "invalid args `path` for command `get_path_info`: expected a string, found number");
    // The value is matched with its case, so "Deep" is not taken for "deep". The empty list of
    // paths is let through, or the message would name paths instead.
    EXPECT_EQ(find_command("scan_duplicates")
                  ->check({{"paths", Json::array()},
                           {"scanType", "Deep"},
                           {"scanDepth", "all"},
                           {"allowedExtensions", Json::array()}})
                  .error()
                  .message,
              R"(invalid args `scanType` for command `scan_duplicates`: expected "quick" or "deep")");
}

}  // namespace
}  // namespace tws
