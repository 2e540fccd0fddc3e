/*
 * Tests the layer that resolves paths and reads, writes and removes what they name, on small
 * in-memory mounts. Tables pair a path and options with one string: the expected content, tree or
 * error text. The recurring check is on usage, which has to return to the figures of an equivalent
 * mount after success and failure alike, as proof that handles and lookups were given back. Later
 * tests make one step after another fail, use a provider that lacks features or fails during
 * cleanup, and charge the work of commands to a budget.
 */
#include <functional>

#include "fixture.h"
#include "vfs/runtime/command_files.h"

namespace vexa::vfs {
namespace {

using Table = std::vector<std::pair<std::string, std::string_view>>;

// The canonical path, or the text of the failure.
std::string resolve(const Mount& mount, std::string_view path, const PathResolutionContext& context = {},
                    ExpansionMode mode = ExpansionMode::MustExist) {
  const Result<PathExpansion> expansion = expand_path_components(*mount, path, context, mode);
  return expansion ? expansion->canonical_path : error_of(expansion);
}

TEST(PathExpansion, WalksDotsAndLinksAndHoldsNothingAfterwards) {
  const Mount mount;
  mount.populate(
      "a/ a/b/ a/f=x a/up->.. abs->/a/b rel->a/f slash->a/f/ self->self p->q q->p gone->a/new locked/");
  // Mode 0600 lacks the search bit, so nothing below "locked" can be reached, not even `..`, and a
  // trailing slash is refused as well.
  mount.chmod("/locked", 0600);
  const FileSystemUsage before = mount.usage();
  // A link is followed before the next component is applied, so abs/.. is the parent of /a/b and
  // not of abs, while `..` at the root stays there. A name of 255 bytes passes the length check
  // and fails only because it is missing. The NUL case needs its explicit length, or the string
  // would end after "a". The table owns its paths because some are built as temporaries.
  const Table cases = {
      {"/", "/"},
      {"/a/../..", "/"},
      {"//a/./b//", "/a/b"},
      {"abs/..", "/a"},
      {"rel", "/a/f"},
      {"a/up/a/up/rel", "/a/f"},
      {"a/f/", "ENOTDIR: trailing slash requires a directory"},
      {"slash", "ENOTDIR: trailing slash requires a directory"},
      {"a/f/x", "ENOTDIR: path parent is not a directory"},
      {"self", "ELOOP: too many symbolic links"},
      {"p", "ELOOP: too many symbolic links"},
      {"gone", missing_text},
      {"locked/x", "EACCES: directory search denied"},
      {"locked/..", "EACCES: access denied"},
      {"locked/", "EACCES: access denied"},
      {"", "ENOENT: empty path"},
      {std::string("a\0b", 3), "EINVAL: NUL in path"},
      {"a/\xFF", "ENOTSUP: memory names must be UTF-8"},
      {std::string(255, 'n'), missing_text},
      {std::string(256, 'n'), "ENAMETOOLONG: name exceeds 255 bytes"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(resolve(mount, path), expected) << path;

  // MayCreate accepts a missing last component, also behind a link: "gone" yields the place its
  // target would have. A trailing slash still demands an existing directory, and the parent has to
  // exist too.
  const Table creations = {
      {"a/new", "/a/new"}, {"gone", "/a/new"}, {"a/new/", missing_text}, {"no/new", missing_text}};
  for (const auto& [path, expected] : creations) {
    EXPECT_EQ(resolve(mount, path, {}, ExpansionMode::MayCreate), expected) << path;
  }
  EXPECT_EQ(mount.usage(), before);
}

TEST(PathExpansion, StaysBelowAStartDirectory) {
  const Mount mount;
  mount.populate("jail/ jail/f=in jail/abs->/f f=out");
  // The start directory serves as root for the walk, so the absolute target /f means jail/f and
  // yields "in". Going above it is an error, unlike `..` at the real root.
  const PathResolutionContext jailed{.start_directory = mount.hold("/jail")};
  EXPECT_EQ(mount.read("abs", {.resolution = jailed}), "in");
  EXPECT_EQ(mount.read("../f", {.resolution = jailed}), "EACCES: path escapes retained root");
}

TEST(PathExpansion, FollowsLinksUpToTheLowestHopLimit) {
  // The lower of the mount's limit and a general one of 40 applies, so even an unlimited mount
  // stops there. Link n points to n - 1 and 0 is the file, so reading name n follows exactly n
  // links.
  for (const auto& [own_limit, hops] : {std::pair<std::uint64_t, int>{32, 32}, {unlimited, 40}}) {
    const Mount mount({.max_symlink_hops = own_limit});
    mount.populate("0=end");
    for (int i = 1; i <= hops + 1; ++i) mount.populate(fmt::format("{}->{}", i, i - 1));
    EXPECT_EQ(mount.read(std::to_string(hops)), "end");
    EXPECT_EQ(mount.read(std::to_string(hops + 1)), "ELOOP: too many symbolic links");
  }
}

TEST(PathExpansion, LinkTargetsCountTowardThePathLimits) {
  const Mount mount;
  mount.populate("a/ a/f=x l->a/f");
  constexpr std::string_view too_long = "ENAMETOOLONG: path expansion exceeds filesystem limits";
  // The target is added to the path that led to it: "/l" and "a/f" make 2 + 3 = 5 bytes, and l, a
  // and f make 3 components. One less of either is refused, although the result /a/f alone would
  // fit.
  EXPECT_EQ(resolve(mount, "/l", {.limits = {.max_bytes = 5, .max_components = 3}}), "/a/f");
  EXPECT_EQ(resolve(mount, "/l", {.limits = {.max_bytes = 4}}), too_long);
  EXPECT_EQ(resolve(mount, "/l", {.limits = {.max_components = 2}}), too_long);
}

TEST(Input, HonoursRangesAndLimits) {
  const Mount mount;
  mount.populate("f=0123456789 empty= l->f");
  const FileSystemUsage before = mount.usage();
  // The end is exclusive and is cut to the file's size, so 8 to 99 gives two bytes, whereas an end
  // before the offset is an error. The byte limit refuses instead of cutting: ten bytes pass at 10
  // and fail at 9. The endless /dev/zero is refused outright without a bound, fails once 100 bytes
  // are exceeded and succeeds for a range of 2.
  const std::tuple<std::string_view, ReadOptions, std::string_view> cases[] = {
      {"f", {.byte_limit = 10, .chunk_size = 3}, "0123456789"},
      {"f", {.byte_limit = 9}, "EFBIG: file exceeds read byte limit"},
      {"f", {.offset = 4, .end = 8}, "4567"},
      {"f", {.offset = 8, .end = 99}, "89"},
      {"f", {.offset = 4, .end = 4}, ""},
      {"f", {.offset = 4, .end = 3}, "EINVAL: invalid read range or chunk size"},
      {"f", {.chunk_size = 0}, "EINVAL: invalid read range or chunk size"},
      {"f", {.offset = max_file_offset + 1}, "EINVAL: offset exceeds signed off_t"},
      {"f", {.resolution = {.operation = cancelled_context()}}, cancelled_text},
      {"empty", {.byte_limit = 0}, ""},
      {"l",
       {.resolution = {.final_link = FinalLink::DoNotFollow}},
       "ELOOP: cannot open an unfollowed symlink"},
      {"/", {}, "EISDIR: cannot read directory bytes"},
      {"/dev", {}, "EISDIR: cannot open device directory"},
      {"/dev/null", {}, ""},
      {"/dev/full", {}, "ENOENT: device has no read source"},
      {"/dev/zero", {}, "EFBIG: whole-stream input requires a finite byte bound"},
      {"/dev/zero", {.byte_limit = 100}, "EFBIG: read byte limit exceeded"},
      {"/dev/zero", {.byte_limit = 2, .end = 2}, std::string_view("\0\0", 2)},
  };
  for (const auto& [path, options, expected] : cases) EXPECT_EQ(mount.read(path, options), expected) << path;
  // Covers the refused reads too: a handle or lookup left behind by any case would show here.
  EXPECT_EQ(mount.usage(), before);
}

TEST(Input, ARangeIsBoundedByItsOwnSizeAndFrozenAtOpening) {
  const Mount mount;
  mount.populate("f=0123456789");
  // With Range scope the byte limit is held against the 4 bytes from 2 to 6, not against the 10 of
  // the file.
  InputReader reader =
      must(InputReader::open(*mount, "f", {.byte_limit = 4, .offset = 2, .end = 6}, ReadScope::Range));
  EXPECT_EQ(as_text(must(reader.read_range(3))), "234");
  // The reader keeps the content it was opened on. The new text has only 5 bytes, so offset 5
  // could not yield the "5" expected next.
  ASSERT_OK(mount.write("f", "other"));
  EXPECT_EQ(as_text(must(reader.read_range(3))), "5");
  // Handing out the last byte does not close the handle. The empty read that reports the end does,
  // so a caller has to read on until it gets nothing.
  EXPECT_EQ(mount.usage().session.handles, 1);
  EXPECT_TRUE(must(reader.read_range(3)).empty());
  EXPECT_EQ(mount.usage().session.handles, 0);
}

TEST(Output, FollowsItsDisposition) {
  using enum Disposition;
  constexpr std::string_view exists = "EEXIST: output entry exists";
  // The exclusive dispositions judge the name itself, so a dangling link counts as existing, while
  // Truncate follows it and creates g. With own set, the default disposition is refused but
  // ExclusiveAppend is accepted. The last case shows that invalid options are reported before a
  // cancelled operation is noticed.
  const std::tuple<std::string_view, OutputOptions, std::string_view> cases[] = {
      {"f", {Truncate}, "dangling->g f=new"},
      {"f", {Append}, "dangling->g f=longernew"},
      {"f", {Exclusive}, exists},
      {"f", {ExclusiveAppend}, exists},
      {"dangling", {Truncate}, "dangling->g f=longer g=new"},
      {"dangling", {Exclusive}, exists},
      {"g", {.disposition = ExclusiveAppend, .own = true, .synchronize = true}, "dangling->g f=longer g=new"},
      {"/dev/null", {}, "dangling->g f=longer"},
      {"/dev/full", {}, "ENOSPC: device full"},
      {"/dev/new", {}, "ENOTSUP: device namespace mutation unavailable"},
      {"/", {}, "EISDIR: cannot open a directory for writing"},
      {"no/g", {}, missing_text},
      {"g", {.mode = 010000}, "EINVAL: invalid output mode"},
      {"g", {.own = true}, "EINVAL: invalid output acquisition options"},
      {"g",
       {.write_access = false, .resolution = {.operation = cancelled_context()}},
       "EINVAL: output requires write access"},
  };
  for (const auto& [path, options, expected] : cases) {
    // Each case needs its own mount, because a successful write changes the tree that the
    // expectations start from.
    const Mount mount;
    mount.populate("f=longer dangling->g");
    const Status written = mount.write(path, "new", options);
    EXPECT_EQ(written ? mount.dump() : error_of(written), expected) << path;
    EXPECT_EQ(mount.usage().session, Mount().usage().session);
  }
}

TEST(Output, OnlyANewFileThatGotNoByteOrALeasedOneGoesForLackOfSpace) {
  constexpr std::string_view no_space = "ENOSPC: byte limit exceeded";
  // One byte more than the 65'536 that one_chunk can hold, so part of the text is stored before
  // space runs out.
  const std::string two_chunks(65'537, 'x');
  const Mount full({.max_total_bytes = 3});
  full.populate("old=abc");
  const FileSystemUsage before = full.usage();
  // The new file was created but got no byte, so it is removed again. The failed append leaves
  // "old" as it was, and the usage check below covers both.
  EXPECT_EQ(error_of(full.write("new", "x")), no_space);
  EXPECT_EQ(error_of(full.write("old", "x", {Disposition::Append})),
            "ENOSPC: file system byte budget exceeded");
  EXPECT_EQ(full.usage(), before);
  // Truncation comes before the data: 4 bytes do not fit into 3, the old content is lost, but a
  // file that existed before is not removed.
  EXPECT_EQ(error_of(full.write("old", "abcd")), no_space);
  EXPECT_EQ(full.dump(), "old=");

  const Mount one_chunk({.max_total_bytes = 65'536});
  // With own set the file goes although 65'536 bytes were already stored. The plain write after it
  // keeps its partial file.
  EXPECT_EQ(
      error_of(one_chunk.write("leased", two_chunks, {.disposition = Disposition::Exclusive, .own = true})),
      no_space);
  EXPECT_EQ(one_chunk.dump(), "");
  EXPECT_EQ(error_of(one_chunk.write("partial", two_chunks)), no_space);
  EXPECT_EQ(one_chunk.stat("partial").size, 65'536);
}

TEST(Removal, ChecksThePathAndRemovesOnlyWhatItNames) {
  constexpr std::string_view untouched = "d/ d/e/ d/e/f=x f=x l->d";
  const RemovalOptions recursive{.recursive = true};
  // A link in last place is removed itself and its target stays, but a link on the way is
  // followed, so l/e// removes d/e. With force a missing path counts as success, and so does an
  // empty one or one whose parent is missing.
  const std::tuple<std::string_view, RemovalOptions, std::string_view> cases[] = {
      {"f", {}, "d/ d/e/ d/e/f=x l->d"},
      {"l", recursive, "d/ d/e/ d/e/f=x f=x"},
      {"l/e//", recursive, "d/ f=x l->d"},
      {"/d", recursive, "f=x l->d"},
      {"d", {}, "EISDIR: recursive removal required"},
      {"f/", {}, "ENOTDIR: removal trailing slash requires a directory"},
      {"//", recursive, "EBUSY: mutation target is the root"},
      {"d/../", recursive, "EINVAL: special mutation name"},
      {"/dev", recursive, "EBUSY: protected device entry"},
      {"/dev/null", {}, "ENOTSUP: device namespace mutation unavailable"},
      {std::string_view("f\0", 2), {}, "EINVAL: path contains NUL"},
      {"", {}, "ENOENT: empty path"},
      {"no", {}, missing_text},
      {"", {.force = true}, untouched},
      {"no", {.force = true}, untouched},
      {"no/such", {.force = true}, untouched},
  };
  for (const auto& [path, options, expected] : cases) {
    const Mount mount;
    mount.populate(untouched);
    const Status removed = remove_path_blocking(*mount, path, options);
    EXPECT_EQ(removed ? mount.dump() : error_of(removed), expected) << path;
    EXPECT_EQ(mount.usage().session, Mount().usage().session);
  }
}

TEST(Removal, EmptiesADirectoryOfManyPages) {
  const Mount mount;
  mount.populate("d/");
  // Gives d 200 entries, 100 files and 100 directories with a file in each. Removal deletes while
  // it works through this long listing, and one skipped entry would leave d in place.
  for (int i = 0; i < 100; ++i) mount.populate(fmt::format("d/f{0}=x d/s{0}/ d/s{0}/g=y", i));
  ASSERT_OK(remove_path_blocking(*mount, "d", {.recursive = true}));
  EXPECT_EQ(mount.usage(), Mount().usage());
}

TEST(Removal, ATreeRequestRemovesAllOrNothing) {
  const Mount mount;
  mount.populate("d/ d/a=x d/e/ d/e/f=x");
  // The snapshot ties the removal to this state of d.
  const RemovalOptions as_it_was{.recursive = true, .tree_removal = {{.expected = mount.snapshot("d")}}};
  mount.chmod("d/e", 0500);
  // Without write permission on d/e its file cannot go. The refusal has to come before d/a is
  // touched, which could have been removed.
  EXPECT_EQ(error_of(remove_path_blocking(*mount, "d", as_it_was)), "EACCES: permission denied");
  mount.chmod("d/e", 0700);
  mount.populate("d/b=x");
  // Adding b changed d after the snapshot was taken, so the request is refused instead of taking b
  // along unseen.
  EXPECT_EQ(error_of(remove_path_blocking(*mount, "d", as_it_was)), "EAGAIN: tree removal revision changed");
  EXPECT_EQ(mount.dump(), "d/ d/a=x d/b=x d/e/ d/e/f=x");
  ASSERT_OK(mount->remove_tree(mount.root, "d", {.expected = mount.snapshot("d")}));
  EXPECT_EQ(mount.usage(), Mount().usage());
}

TEST(Runtime, TenThousandRoundsLeaveNothingBehind) {
  // With only 16 inodes, a leak of one per round would end the loop long before its 10'000 rounds.
  const Mount mount({.max_inodes = 16});
  mount.populate("input.pdf=document");
  const FileSystemUsage before = mount.usage();
  for (int round = 0; round < 10'000; ++round) {
    // Lengths run from 0 to 299 and start over, so empty pages occur as well. The read limit
    // equals the size each time, 0 included.
    const std::string page(round % 300, static_cast<char>(round));
    ASSERT_OK(mount.write("/page.png", page));
    ASSERT_EQ(mount.read("/page.png", {.byte_limit = page.size()}), page);
    ASSERT_OK(remove_path_blocking(*mount, "/page.png"));
  }
  EXPECT_EQ(mount.usage(), before);
}

TEST(Runtime, AFailureAtAnyStepLeavesNoHandleLookupOrStrayCharge) {
  using Operation = std::function<Status(const Mount&, const PathResolutionContext&)>;
  const Operation operations[] = {
      [](auto& mount, auto& context) { return mount.write("l/new", "text", {.resolution = context}); },
      [](auto& mount, auto& context) { return mount.write("l/f", "text", {.resolution = context}); },
      [](auto& mount, auto& context) {
        // Here synchronize is set and own is not; the exclusive write that follows has it the
        // other way round, as own goes with a new file.
        return mount.write("l/f", "text", {Disposition::Append, {}, false, true, true, context});
      },
      [](auto& mount, auto& context) {
        return mount.write("d/new", "text", {Disposition::Exclusive, {}, true, false, true, context});
      },
      [](auto& mount, auto& context) {
        // The path enters d through the link and leaves it by `..`, so lookups gathered on the way
        // have to be returned as well.
        return remove_path_blocking(*mount, "l/../d", {.recursive = true, .resolution = context});
      },
      [](auto& mount, auto& context) -> Status {
        // A chunk size of 2 splits the 3 bytes of "old" into two reads, which gives the failure
        // more places to strike. TRY passes on the first failure.
        TRY(read_file_blocking(*mount, "l/f", {.chunk_size = 2, .resolution = context}));
        TRY(read_file_blocking(*mount, "/dev/null", {.resolution = context}));
        return {};
      },
  };
  for (const Operation& operation : operations) {
    // Moves the failure one step further each round, on a fresh mount, until the operation
    // succeeds. Since forget and release take no operation context, a failing context does not
    // reach them and cleanup can still be complete.
    for (int step = 0;; ++step) {
      const Mount mount;
      mount.populate("d/ d/e/ d/e/g=x d/f=old l->d");
      const Status outcome = operation(mount, {.operation = failing_from(step)});
      // Clears the tree so that only leaks remain in the usage. Force is needed because the
      // removal operation may already have deleted d; the link l has to be there in every case.
      ASSERT_OK(remove_path_blocking(*mount, "d", {.recursive = true, .force = true}));
      ASSERT_OK(remove_path_blocking(*mount, "l"));
      ASSERT_EQ(mount.usage(), Mount().usage()) << step;
      // Leaves only after the usage check, so the successful round is checked for leaks like the
      // failed ones.
      if (outcome) break;
      ASSERT_EQ(error_of(outcome), "EIO: injected") << step;
    }
  }
}

// Stands for providers that lack features or misbehave.
class Faulty : public MemoryFileSystem {
 public:
  // Starts as an ordinary empty memory file system, so whatever is not overridden below behaves
  // normally.
  Faulty() : MemoryFileSystem(must(new_memory_file_system({}))) {}

  // Without snapshots a reader has to make do with an ordinary handle.
  Result<HandleRef> open_snapshot(InodeRef, const OperationContext&) override {
    return fail("ENOTSUP: none");
  }
  Result<HandleFeatures> handle_features(InodeRef, HandleRef, const OperationContext&) override {
    return features;
  }

  // A simulated failure does not reach the base class, so the lookup really stays counted.
  Status forget(InodeRef inode, std::uint64_t count) override {
    return cleanup_fails ? fail("EIO: forget") : MemoryFileSystem::forget(inode, count);
  }
  Status release(InodeRef inode, HandleRef handle, bool failed) override {
    return cleanup_fails ? fail("EIO: release") : MemoryFileSystem::release(inode, handle, failed);
  }
  // Accepts at most write_cap bytes per call and reports the shorter count. With a cap of 2, a
  // caller with 5 bytes has to come back for 2, 2 and 1.
  Result<std::uint64_t> write(InodeRef inode, HandleRef handle, std::uint64_t offset, ByteView data,
                              const MutationRequest& mutation) override {
    return MemoryFileSystem::write(inode, handle, offset, data.first(std::min(data.size(), write_cap)),
                                   mutation);
  }
  // Fails even for an empty directory, so a recursive removal that retried on ENOTEMPTY without a
  // bound would not end.
  Result<std::optional<RemoveReply>> rmdir(InodeRef, std::string_view, const RemoveRequest&) override {
    return fail("ENOTEMPTY: for ever");
  }

  // Returned as it is by handle_features, so a test can change what the provider offers between
  // two reads.
  Result<HandleFeatures> features = fail("ENOTSUP: none");
  bool cleanup_fails = false;
  std::size_t write_cap = 2;
};

TEST(Runtime, CopesWithAProviderThatLacksFeatures) {
  // The test keeps its own pointer to change the provider's behaviour after the mount has been set
  // up.
  const auto faulty = std::make_shared<Faulty>();
  const Mount mount(faulty);
  mount.populate("f=01234 d/ d/f=x");
  // Without features the file is treated as a stream: a limit equal to its 5 bytes passes, 4 is
  // exceeded while reading, no limit at all is refused, and so is an offset. Once seekable is
  // reported, the positioned read works without a limit.
  EXPECT_EQ(mount.read("f", {.byte_limit = 5}), "01234");
  EXPECT_EQ(mount.read("f", {.byte_limit = 4}), "EFBIG: read byte limit exceeded");
  EXPECT_EQ(mount.read("f"), "EFBIG: whole-stream input requires a finite byte bound");
  EXPECT_EQ(mount.read("f", {.offset = 3}), "ESPIPE: stream does not support positioned reads");
  faulty->features = HandleFeatures{.seekable = true};
  EXPECT_EQ(mount.read("f", {.offset = 3, .chunk_size = 2}), "34");
  EXPECT_EQ(error_of(remove_path_blocking(*mount, "d", {.recursive = true})), "ENOTEMPTY: for ever");
  // A write that takes nothing makes no progress and has to end in an error, not in endless
  // repetition.
  faulty->write_cap = 0;
  EXPECT_EQ(error_of(mount.write("f", "x")), "EIO: invalid output write count");
}

TEST(Runtime, JoinsCleanupFailuresToTheFirstFailure) {
  const auto faulty = std::make_shared<Faulty>();
  const Mount mount(faulty);
  mount.populate("d/ d/e/ f=x");
  // Set only after populate, so that the tree is built with working cleanup.
  faulty->cleanup_fails = true;
  // The walk holds lookups on d and e when "no" turns out missing. Both fail to go back, and each
  // failure is appended to the original error, which stays in front.
  EXPECT_EQ(mount.read("d/e/no"),
            "ENOENT: missing entry; lookup cleanup also failed: EIO: forget; additional lookup cleanup "
            "failure: EIO: forget");
  // The single byte was read within its limit, yet the call fails because release does. The handle
  // is released before the lookup is forgotten, and that order shows in the text.
  EXPECT_EQ(mount.read("f", {.byte_limit = 1}), "EIO: release; file cleanup failed: EIO: forget");
  EXPECT_EQ(
      mount.read("f", {.byte_limit = 0}),
      "EFBIG: read byte limit exceeded; file cleanup failed: EIO: release; file cleanup failed: EIO: forget");
}

TEST(CommandFiles, ChargeOutputBeforeTouchingTheFile) {
  const Mount mount;
  ExecutionBudget budget({.max_output_bytes = 5}, 60'000);
  // The code points U+E0C3 and U+E0A9 stand for the raw bytes C3 and A9, which are UTF-8 for é, as
  // the dump at the end shows. The 5 bytes use up the output limit exactly.
  EXPECT_OK(write_output_limited(*mount, budget, "/\uE0C3\uE0A9", as_bytes("12345")));
  const std::string limit = "Execution aborted: Shell limit exceeded: maxOutputBytes (5)";
  // The sixth byte is refused before /b is created. From then on the budget stays exhausted, so
  // even preparing a path fails with the same text.
  EXPECT_EQ(error_of(write_output_limited(*mount, budget, "/b", as_bytes("6"))), limit);
  EXPECT_EQ(error_of(prepare_output_path(*mount, budget, "/")), limit);
  EXPECT_EQ(mount.dump(), "é=12345");
}

TEST(CommandFiles, BoundPathsOperationsAndInput) {
  const Mount mount;
  mount.populate("d/ l->d fits=123 large=1234");
  ExecutionBudget budget({.max_file_system_operations = 4, .max_path_components = 2}, 60'000);
  // Repeated slashes do not count as components, and the link is followed to the directory d.
  EXPECT_EQ(must(prepare_output_path(*mount, budget, "///l//")).kind, NodeKind::Directory);
  EXPECT_EQ(error_of(prepare_output_path(*mount, budget, "/a/b/c")),
            "ENAMETOOLONG: name too long, resolve '/a/b/c'");
  // U+E0FF stands for the byte FF, which cannot occur in UTF-8.
  EXPECT_EQ(error_of(write_output_limited(*mount, budget, "/\uE0FF", {})),
            "ENOTSUP: memory names must be UTF-8");
  EXPECT_EQ(error_of(read_input_limited(*mount, budget, "/l", FinalLink::DoNotFollow)),
            "ELOOP: cannot open an unfollowed symlink");
  // The four calls before this one, three of them refusals, have used up the 4 operations, so even
  // the root is refused.
  EXPECT_EQ(error_of(prepare_output_path(*mount, budget, "/")),
            "Execution aborted: Shell limit exceeded: maxFileSystemOperations (4)");

  ExecutionBudget reading({.max_input_bytes = 3}, 60'000);
  EXPECT_EQ(as_text(must(read_input_limited(*mount, reading, "/fits", FinalLink::Follow))), "123");
  // Four bytes exceed the limit of 3. The overrun is recorded in the budget itself, so a later
  // check reports it although the read has already returned.
  EXPECT_FALSE(read_input_limited(*mount, reading, "/large", FinalLink::Follow));
  EXPECT_EQ(error_of(reading.check_budget()), "Execution aborted: Shell limit exceeded: maxInputBytes (3)");
}

}  // namespace
}  // namespace vexa::vfs
