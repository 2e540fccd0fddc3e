/*
 * Exercises the memory file system through its mount interface: what the limits charge for, how
 * files, directories, links and devices behave, and when a reference stops being valid. The tests
 * share no state, as each builds its own file system, but the steps within a test build on one
 * another. Refusals are compared by their full text, often from a table of requests and expected
 * errors. Usage equal to that of a new mount proves that everything taken was given back. Two
 * mounts on one storage show what belongs to the storage and what to a session.
 */
#include <pthread.h>

#include <stdexcept>

#include "fixture.h"

namespace vexa::vfs {
namespace {

using testing::ElementsAre;

// The two limits of a case differ by one, so a limit is inclusive. The text and the name make 100
// + 2 = 102 retained bytes, the root and the file make 2 inodes, and the path limit counts "/f"
// with its slash.
TEST(Limits, EachPassesAtItsValueAndFailsOneAbove) {
  // The name "f" is charged 2 bytes. The root, the file, its name and its handle take a unit each.
  const std::tuple<MemoryLimits, MemoryLimits, std::string_view> cases[] = {
      {{.max_total_bytes = 100}, {.max_total_bytes = 99}, "ENOSPC: byte limit exceeded"},
      {{.max_file_bytes = 100}, {.max_file_bytes = 99}, "EFBIG: file too large"},
      {{.max_retained_bytes = 102}, {.max_retained_bytes = 101}, no_memory_text},
      {{.max_metadata_units = 4}, {.max_metadata_units = 3}, no_memory_text},
      {{.max_inodes = 2}, {.max_inodes = 1}, no_inode_text},
      {{.max_path_bytes = 2}, {.max_path_bytes = 1}, "ENAMETOOLONG: namespace path limit exceeded"},
  };
  const std::string text(100, 'x');
  for (const auto& [enough, too_little, error] : cases) {
    EXPECT_OK(Mount(enough).write("f", text)) << error;
    const Mount mount(too_little);
    EXPECT_EQ(error_of(mount.write("f", text)), error);
    if (error.starts_with("ENOSPC:")) {
      EXPECT_EQ(mount.usage(), Mount().usage()) << error;
    }
  }
  EXPECT_EQ(error_of(new_memory_file_system({.max_metadata_units = 0})),
            "EINVAL: metadata limit must admit the root inode");
}

// With 60 bytes in a and 10 in b, 30 of the 100 are left. So a may grow by 10 to the file limit of
// 70, and b by 30, since its 40 bytes are within the file limit. A size asked of the root stands
// for a new file: 71 breaks both limits, and the file limit is the one reported.
TEST(Limits, AccessForetellsThem) {
  const Mount mount({.max_total_bytes = 100, .max_file_bytes = 70, .max_inodes = 4});
  ASSERT_OK(mount.write("a", std::string(60, 'a')));
  ASSERT_OK(mount.write("b", std::string(10, 'b')));
  const InodeRef a = mount.hold("a");
  const InodeRef b = mount.hold("b");
  const std::tuple<InodeRef, std::uint64_t, std::string_view> cases[] = {
      {a, 10, "(no error)"},
      {a, 11, "EFBIG: file size budget exceeded"},
      {a, unlimited, "EFBIG: append size overflow"},
      {b, 30, "(no error)"},
      {b, 31, "ENOSPC: file system byte budget exceeded"},
      {mount.root, 30, "(no error)"},
      {mount.root, 31, "ENOSPC: file system byte budget exceeded"},
      {mount.root, 71, "EFBIG: file size budget exceeded"},
  };
  for (const auto& [inode, size, expected] : cases) {
    EXPECT_EQ(error_of(mount->access(inode, access_mask::write, size, {})), expected) << size;
  }
  // The root, a, b and c now fill the four inodes, so the root can't take another file even of
  // size 0.
  mount.populate("c=");
  EXPECT_EQ(error_of(mount->access(mount.root, access_mask::write, 0, {})), no_inode_text);
  EXPECT_EQ(error_of(mount->access(a, access_mask::read, 0, {})), "EINVAL: invalid access mask");
  EXPECT_EQ(error_of(mount->access(a, 8, {}, {})), "EINVAL: invalid access mask");
}

// The name has 3 units, 1 for the letter and 2 for the surrogate pair, at 2 bytes each, hence the
// 6 below. Text is charged by the capacity of its buffer, so a single byte costs 64. The limits
// bend the steps: 65,537 bytes cost 131,072 by default, but 100,000 where that is the file limit.
// In the last case, 140,006 less 6 for the name and 65,536 leaves 74,464, still enough for the
// text.
TEST(Limits, BuffersAreChargedByCapacityAndNamesByUtf16Units) {
  const std::tuple<MemoryLimits, std::size_t, std::uint64_t> cases[] = {
      {{}, 1, 64},
      {{}, 100, 100},
      {{}, 10'000, 16'384},
      {{}, 20'000, 65'536},
      {{}, 65'537, 131'072},
      {{.max_file_bytes = 100'000}, 10'000, 65'536},
      {{.max_file_bytes = 100'000}, 65'537, 100'000},
      {{.max_total_bytes = 65'535}, 10'000, 10'000},
      {{.max_retained_bytes = 140'006}, 65'537, 140'000 - 65'536},
  };
  for (const auto& [limits, size, capacity] : cases) {
    const Mount mount(limits);
    ASSERT_OK(mount.write("a\U0001F600", std::string(size, 'x')));
    EXPECT_EQ(mount.usage().retained_bytes, 6 + capacity) << size;
  }
}

TEST(Files, ASnapshotOutlivesEveryChangeAndIsRefundedAtTheLastRelease) {
  const Mount mount;
  mount.populate("f=abc");
  const InodeRef file = mount.hold("f");
  const HandleRef first = must(mount->open_snapshot(file, {}));
  const HandleRef second = must(mount->open_snapshot(file, {}));
  const HandleRef live = mount.open(file);

  ASSERT_OK(mount->write(file, live, 1, as_bytes("XYZ"), {}));
  EXPECT_EQ(mount.read(file, live), "aXYZ");
  ASSERT_OK(mount->setattr(file, live, {.size = 0}, {}));
  ASSERT_OK(mount->unlink(mount.root, "f", {}));
  ASSERT_OK(mount->release(file, live, false));
  // This gives back the only lookup, the one taken by hold, so from here the snapshot handles
  // alone keep the inode usable.
  ASSERT_OK(mount->forget(file, 1));
  EXPECT_EQ(mount.read(file, first), "abc");
  EXPECT_EQ(must(mount->lseek(file, first, {})), 3);
  EXPECT_EQ(must(mount->getattr(file, first, {}, {})).link_count, 1);
  EXPECT_EQ(error_of(mount->write(file, first, 0, as_bytes("x"), {})), "EBADF: handle is not writable");

  ASSERT_OK(mount->release(file, first, false));
  // The smallest buffer charge stays for "abc" because the second snapshot still needs it. The
  // name was refunded with the unlink.
  EXPECT_EQ(mount.usage().retained_bytes, 64);
  EXPECT_EQ(mount.read(file, second), "abc");
  ASSERT_OK(mount->release(file, second, false));
  EXPECT_EQ(mount.usage(), Mount().usage());
}

// The second mount gets the same writes without a loan. Its usage is the yardstick: sharing must
// not make a file look cheaper than a copy.
TEST(Files, LentBytesAreSharedUntilChangedAndChargedAsACopyWouldBe) {
  const auto lent = std::make_shared<const Bytes>(200'000, 'x');
  const std::shared_ptr<MemoryStorage> storage = must(new_memory_file_system({}));
  must(storage->write_lock())->lend(lent);
  const Mount lending(mount_memory_file_system(storage));
  const Mount copying;

  // The file is written in many chunks; only the one made of the lent bytes themselves shares them.
  for (const Mount* mount : {&lending, &copying}) ASSERT_OK(mount->write("f", as_text(*lent)));
  // An equal text at another address is not taken for the lent bytes, so this file gets a copy of
  // its own.
  ASSERT_OK(lending.write("copy", std::string(as_text(*lent))));
  ASSERT_OK(copying.write("copy", std::string(200'000, 'x')));
  // The owners are this test, the storage that was lent the bytes, and the file f.
  EXPECT_EQ(lent.use_count(), 3);
  EXPECT_EQ(lending.usage(), copying.usage());

  for (const Mount* mount : {&lending, &copying}) {
    const InodeRef file = mount->hold("f");
    // A write into shared bytes must first give f its own copy; done in place, it would alter the
    // lender's buffer as well.
    ASSERT_OK((*mount)->write(file, mount->open(file), 100'000, as_bytes("yz"), {}));
  }
  EXPECT_EQ(lent.use_count(), 2);
  EXPECT_EQ(std::ranges::count(*lent, 'x'), 200'000);
  EXPECT_EQ(lending.read("f"), copying.read("f"));
  EXPECT_EQ(lending.read("f").substr(99'999, 4), "xyzx");
  EXPECT_EQ(lending.usage(), copying.usage());
}

TEST(Files, GapsReadAsZerosEvenWhereThereWasData) {
  const Mount mount;
  const auto [entry, handle] = must(mount->create_anonymous(mount.root, 0600, {}));
  const InodeRef file = entry.inode;
  ASSERT_OK(mount->write(file, handle, 0, as_bytes("abcdef"), {}));
  // Shrinking to 1 and growing to 2 must show a zero at offset 1, not the old b. The write at 4
  // leaves a gap at 2 and 3, where c and d once stood, and the stream continues at 5 and ends at
  // 7.
  ASSERT_OK(mount->setattr(file, handle, {.size = 1}, {}));
  ASSERT_OK(mount->setattr(file, handle, {.size = 2}, {}));
  ASSERT_OK(mount->write(file, handle, 4, as_bytes("x"), {}));
  EXPECT_EQ(must(mount->write_streaming(file, handle, as_bytes("yz"), {})).end_position, 7);
  const std::optional<EntrySnapshot> state = must(mount->getattr(file, {}, {}, {})).snapshot;
  EXPECT_EQ(state->revision, 7);

  // An empty write past the end doesn't extend the file. Neither it nor the refused write moves
  // the revision, so the state taken above is still accepted below.
  EXPECT_EQ(must(mount->write(file, handle, 100, {}, {})), 0);
  EXPECT_EQ(error_of(mount->write(file, handle, max_file_offset, as_bytes("x"), {})),
            "EFBIG: file too large");
  EXPECT_EQ(mount.read(file, handle), std::string("a\0\0\0xyz", 7));
  EXPECT_OK(mount->getattr(file, {}, state, {}));
  // Offset 0 already holds an a: a write moves the revision even when the content stays equal.
  ASSERT_OK(mount->write(file, handle, 0, as_bytes("a"), {}));
  EXPECT_EQ(error_of(mount->getattr(file, {}, state, {})), "EAGAIN: retained revision changed");
}

// The root, the unlinked file and the anonymous one fill the three inodes. Neither file shows in
// the tree, yet both count while a lookup or handle remains.
TEST(Files, OneWithoutANameCountsUntilItIsLetGo) {
  const Mount mount({.max_inodes = 3});
  mount.populate("f=abc");
  const InodeRef unlinked = mount.hold("f");
  const RemoveReply reply = must(mount->unlink(mount.root, "f", {.want_reply = true})).value();
  EXPECT_EQ(reply.removed.attributes.link_count, 0);
  EXPECT_EQ(reply.parent.attributes.snapshot, mount.snapshot("/"));
  const AnonymousFile anonymous = must(mount->create_anonymous(mount.root, 0600, {}));
  EXPECT_EQ(mount.dump(), "");
  EXPECT_EQ(mount.usage().total_bytes, 3);
  EXPECT_EQ(error_of(mount.write("g", "")), no_inode_text);
  EXPECT_EQ(error_of(mount->create_anonymous(mount.root, 0600, {})), no_inode_text);

  ASSERT_OK(mount->forget(unlinked, 1));
  ASSERT_OK(mount->forget(anonymous.entry.inode, 1));
  ASSERT_OK(mount->release(anonymous.entry.inode, anonymous.handle, false));
  EXPECT_EQ(mount.usage(), Mount().usage());
}

TEST(Files, CreateReportsWhatItDid) {
  const Mount mount;
  mount.populate("d/ l->f");
  const auto create = [&](std::string_view name, const CreateRequest& request) {
    return mount->create(mount.root, name, request);
  };
  EXPECT_EQ(must(create("f", {.mode = 0640})).outcome, CreateOutcome::Created);
  mount.populate("f=text");
  mount.chmod("/", 0500);  // A bound name needs no writable parent.
  EXPECT_EQ(must(create("f", {.disposition = Disposition::Append})).entry.attributes.size, 4);
  // Without a disposition an existing file is truncated. The mode asked for applies to a new file
  // only, so 0640 stays, below the regular file bit 0100000.
  const CreateReply truncated = must(create("f", {.mode = 0777}));
  EXPECT_EQ(truncated.outcome, CreateOutcome::Truncated);
  EXPECT_EQ(truncated.entry.attributes.mode, 0100640);
  EXPECT_EQ(mount.usage().total_bytes, 0);

  mount.chmod("f", 0400);
  // Truncation needs write permission on the file even when the handle is only for reading.
  // Appending changes nothing at opening, so the next call passes under mode 0400.
  EXPECT_EQ(error_of(create("f", {.access_mode = AccessMode::ReadOnly})), "EACCES: file access denied");
  EXPECT_OK(create("f", {.access_mode = AccessMode::ReadOnly, .disposition = Disposition::Append}));
  EXPECT_EQ(error_of(create("f", {.disposition = Disposition::Exclusive})), "EEXIST: entry already exists");
  EXPECT_EQ(error_of(create("f", {.precondition = MustBeAbsent()})), "EEXIST: entry must be absent");
  EXPECT_EQ(error_of(create("f", {.precondition = mount.snapshot("d")})), "EAGAIN: entry revision changed");
  EXPECT_EQ(error_of(create("d", {})), "EISDIR: expected a regular file");
  EXPECT_EQ(error_of(create("l", {})), "ELOOP: create does not follow symlinks");
  EXPECT_EQ(error_of(create("new", {})), "EACCES: parent mutation denied");
  EXPECT_EQ(error_of(create("..", {})), "EINVAL: expected one filesystem name component");
}

TEST(Files, OpeningChecksKindAndPermission) {
  const Mount mount;
  mount.populate("f=x l->f");
  // The owner may only read while everyone else may do everything. The owner's bits alone decide
  // here, so writing is refused.
  mount.chmod("f", 0477);
  const std::tuple<std::string_view, OpenRequest, std::string_view> cases[] = {
      {"f", {AccessMode::ReadOnly}, "(no error)"},
      {"f", {AccessMode::WriteOnly}, "EACCES: open access denied"},
      {"f", {AccessMode::ReadWrite}, "EACCES: open access denied"},
      {"f", {.admit_device = true}, "ENOTSUP: special file admission on ordinary inode"},
      {"l", {}, "ELOOP: open does not follow symlinks"},
      {"dev/null", {}, "ENOTSUP: character device admission required"},
  };
  for (const auto& [path, request, expected] : cases) {
    EXPECT_EQ(error_of(mount->open(mount.hold(path), request, {})), expected) << path;
  }
  EXPECT_EQ(mount.usage().session.handles, 1);
}

// A change is checked as a whole before any part is applied: a refused owner must not let the new
// mode through, nor a bad mode the new size. The empty change succeeds but must not move the
// revision either.
TEST(Attributes, ARefusedChangeChangesNothing) {
  const Mount mount({.max_file_bytes = 10});
  mount.populate("f=abc readonly=x d/ l->f");
  mount.chmod("readonly", 0444);
  // 010000 is the first bit above 07777. A size of 2 to the 53rd is also over the 10-byte limit
  // but has its own error, so that check comes first.
  const std::tuple<std::string_view, AttributeChange, std::string_view> cases[] = {
      {"f", {.mode = 0600, .owner = 0}, "ENOTSUP: ownership changes unavailable"},
      {"f", {.size = 0, .mode = 010000}, "EINVAL: invalid inode mode"},
      {"f", {.size = 11, .mode = 0600}, "EFBIG: file too large"},
      {"f", {.size = std::uint64_t{1} << 53}, "EFBIG: size exceeds shared memory representation"},
      {"f", {}, "(no error)"},
      {"readonly", {.size = 0}, "EACCES: inode resize denied"},
      {"d", {.size = 0}, "EISDIR: cannot resize a directory"},
      {"l", {.size = 0}, "EINVAL: cannot resize a symlink"},
      {"dev/zero", {.mode = 0600}, "ENOTSUP: device metadata mutation unavailable"},
  };
  for (const auto& [path, change, expected] : cases) {
    const NodeAttributes before = mount.stat(path);
    EXPECT_EQ(error_of(mount->setattr(mount.hold(path), {}, change, {})), expected);
    EXPECT_EQ(mount.stat(path).mode, before.mode);
    EXPECT_EQ(mount.stat(path).snapshot, before.snapshot);
  }

  const InodeRef file = mount.hold("f");
  const AttributeRequest unchanged{.expected = mount.snapshot("f")};
  const AttributeChange change{.access_time = -1, .modification_time = 1'500'001, .size = 1, .mode = 04755};
  // A resize through a handle is judged by how the handle was opened, not by the file's mode,
  // which would allow it.
  EXPECT_EQ(error_of(mount->setattr(file, mount.open(file, AccessMode::ReadOnly), change, {})),
            "EBADF: resize needs captured write access");
  const NodeAttributes after = must(mount->setattr(file, {}, change, unchanged));
  EXPECT_EQ(after.mode, 0104755);
  EXPECT_TRUE(after.times.access == -1 && after.times.modification == 1'500'001);
  EXPECT_EQ(error_of(mount->setattr(file, {}, change, unchanged)), "EAGAIN: inode revision changed");
  EXPECT_EQ(mount.read("f"), "a");
  // The access time had been set to -1. The read just above stamped it anew, so it has to stay
  // before this line.
  EXPECT_TRUE(mount.stat("f").times.access >= after.times.change);
}

// A cookie marks the position after its entry: 1 for a, 2 for a.txt and 3 for b, in the order of
// the names and not of their creation.
TEST(Directories, PagesKeepTheirOrderUntilTheNamesChange) {
  const Mount mount;
  mount.populate("d/ d/b=x d/a.txt->b d/a/ d/a/x=x");
  const InodeRef directory = mount.hold("d");
  const HandleRef handle = must(mount->opendir(directory, {}));
  const auto page = [&](std::uint64_t cookie, std::uint64_t limit) {
    return mount->readdir(directory, handle, cookie, limit, {});
  };
  const DirectoryEntry a{"a", 1, NodeKind::Directory}, a_txt{"a.txt", 2, NodeKind::Symlink},
      b{"b", 3, NodeKind::File};
  EXPECT_THAT(must(page(0, 2)).entries, ElementsAre(a, a_txt));
  EXPECT_FALSE(must(page(0, 2)).end);
  EXPECT_EQ(error_of(page(3, 2)), "EINVAL: unissued directory cookie");

  // The directory's mode, the content of b and a name deeper down leave the names in d as they
  // were, so issued cookies stay good.
  mount.chmod("d", 0700);
  mount.populate("d/b=rewritten d/a/y=deeper");
  EXPECT_THAT(must(page(1, 2)).entries, ElementsAre(a_txt, b));
  EXPECT_TRUE(must(page(1, 2)).end);
  EXPECT_FALSE(must(page(3, 0)).end);

  mount.populate("d/c=x");
  EXPECT_EQ(error_of(page(0, 2)), "EAGAIN: directory changed");
  EXPECT_OK(mount->fsyncdir(directory, handle, false, {}));
  EXPECT_OK(mount->releasedir(directory, handle));
  EXPECT_EQ(error_of(page(0, 2)), "EBADF: invalid directory handle");
}

TEST(Directories, AHeldOneFollowsItsRenameAndOutlivesItsRemoval) {
  const Mount mount;
  mount.populate("a/ a/b/ c/");
  const InodeRef held = mount.hold("a/b");
  ASSERT_OK(mount->rename(mount.root, "a", mount.hold("c"), "moved", {}));
  EXPECT_EQ(must(mount->directory_path(held, {})), "/c/moved/b");
  // A directory has two links and one more for each subdirectory: the root now counts c, and c
  // counts moved. The device directory adds none to the root.
  EXPECT_EQ(mount.stat("/").link_count, 3);
  EXPECT_EQ(mount.stat("c").link_count, 3);

  ASSERT_OK(mount->rmdir(mount.hold("c/moved"), "b", {}));
  EXPECT_EQ(must(mount->getattr(held, {}, {}, {})).mode, 040777);
  EXPECT_EQ(error_of(mount->lookup(held, "x", {})), "ENOENT: detached directory");
  EXPECT_EQ(error_of(mount->mkdir(held, "x", {})), "ENOENT: detached directory");
}

TEST(Directories, ARenameIsCheckedForEveryPathAndChargedForItsName) {
  // The root, three directories and their names take all 7 units, so a rename that needed one more
  // would fail. The names take 2 + 4 + 2 = 8 of the 12 bytes.
  const Mount mount(
      {.max_retained_bytes = 12, .max_metadata_units = 7, .max_path_bytes = 7, .max_path_components = 2});
  mount.populate("a/ a/bb/ c/");
  const auto rename = [&](InodeRef parent, std::string_view from, std::string_view to) {
    return error_of(mount->rename(mount.root, from, parent, to, {}));
  };
  constexpr std::string_view too_long = "ENAMETOOLONG: namespace path limit exceeded";
  // Paths of descendants count too: /c/a/bb would have three components, and /four/bb 8 bytes.
  // Calling c "four" keeps its path short enough but needs 8 - 2 + 8 = 14 bytes for names. With
  // "abc" both limits are just met: /abc/bb has 7 bytes, and the names take 8 - 2 + 6 = 12.
  EXPECT_EQ(rename(mount.hold("c"), "a", "a"), too_long);
  EXPECT_EQ(rename(mount.root, "a", "four"), too_long);
  EXPECT_EQ(rename(mount.root, "c", "four"), no_memory_text);
  EXPECT_EQ(rename(mount.root, "c", "dev"), "EBUSY: protected device entry");
  EXPECT_EQ(rename(mount.root, "a", "abc"), "(no error)");
  EXPECT_EQ(mount.usage().retained_bytes, 12);
  EXPECT_EQ(error_of(mount->rename(mount.root, "abc", mount.root, "c", {.no_replace = true})),
            "EEXIST: file already exists");
  EXPECT_EQ(rename(mount.root, "abc", "a"), "(no error)");
  EXPECT_EQ(mount.usage().retained_bytes, 8);
}

TEST(Directories, ANameChangeStampsEverythingAtOneInstant) {
  // The clock is read in whole milliseconds; a second reading differs from the first only when a millisecond
  // ends between the two, hence the many rounds.
  const Mount mount;
  mount.populate("a/ b/ a/f=");
  const InodeRef a = mount.hold("a");
  const InodeRef b = mount.hold("b");
  const InodeRef f = mount.hold("a/f");
  const auto times = [&](InodeRef inode) { return must(mount->getattr(inode, {}, {}, {})).times; };
  for (int round = 0; round < 10'000; ++round) {
    const bool forth = round % 2 == 0;
    ASSERT_OK(mount->rename(forth ? a : b, "f", forth ? b : a, "f", {}));
    ASSERT_EQ(times(a).modification, times(f).change) << round;
    ASSERT_EQ(times(b).modification, times(f).change) << round;

    // Lookups and handles from these calls are given back in each round, so they don't pile up
    // over the 10,000.
    ASSERT_OK(mount->forget(must(mount->atomic_link(f, a, "link", {})).inode, 1));
    ASSERT_EQ(times(a).modification, times(f).change) << round;
    ASSERT_OK(mount->unlink(a, "link", {}));

    const CreateReply created = must(mount->create(a, "new", {}));
    ASSERT_EQ(times(a).modification, created.entry.attributes.times.birth) << round;
    ASSERT_OK(mount->release(created.entry.inode, created.handle, false));
    ASSERT_OK(mount->forget(created.entry.inode, 1));
    ASSERT_OK(mount->unlink(a, "new", {}));

    const LookupEntry link = must(mount->symlink(a, "sym", "f", {}));
    ASSERT_EQ(times(a).modification, link.attributes.times.birth) << round;
    ASSERT_OK(mount->forget(link.inode, 1));
    ASSERT_OK(mount->unlink(a, "sym", {}));
  }
}

// In the first round one call takes the tree apart. In the second the tree is left whole, and the
// end of the mount has to free all 5,001 levels.
void move_remove_and_free_deep_trees() {
  for (const bool remove : {true, false}) {
    const Mount mount;
    InodeRef deepest = must(mount->mkdir(mount.root, "top", {})).entry.inode;
    for (int depth = 0; depth < 5'000; ++depth) deepest = must(mount->mkdir(deepest, "d", {})).entry.inode;
    ASSERT_OK(mount->rename(mount.root, "top", mount.root, "t", {}));
    EXPECT_EQ(must(mount->directory_path(deepest, {})).size(), 2 * 5'001);
    if (remove) {
      ASSERT_OK(mount->remove_tree(mount.root, "t", {.expected = mount.snapshot("t")}));
      EXPECT_EQ(mount.usage().inodes, 1);
    }
  }
}

// A stack of 256 KiB has about 52 bytes for each of the 5,001 levels, so a walk that called itself
// once per level would overflow it. std::thread offers no way to set the stack size.
TEST(Directories, DeepTreesNeedLittleStack) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, std::size_t{256} << 10);
  // ASSERT macros return without a value, which a function returning a pointer can't do, so the
  // checks stand in a void function of their own.
  const auto run = [](void*) -> void* {
    move_remove_and_free_deep_trees();
    return nullptr;
  };
  pthread_t thread{};
  ASSERT_EQ(pthread_create(&thread, &attributes, run, nullptr), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

TEST(Symlinks, TargetsAreChecked) {
  const Mount mount({.max_path_components = 2});
  // The order matters: the last case finds the name taken by the one before. That target passes
  // because empty parts between slashes don't count, which leaves two components, the longer of
  // exactly 255 bytes.
  const std::pair<std::string, std::string_view> cases[] = {
      {"", "EINVAL: invalid symlink target"},
      {std::string("a\0", 2), "EINVAL: invalid symlink target"},
      {"\xFF", "ENOTSUP: memory symlinks must be UTF-8"},
      {"a/b/c", "ENAMETOOLONG: namespace path limit exceeded"},
      {std::string(256, 'a'), "ENAMETOOLONG: symlink target component too long"},
      {"//a//" + std::string(255, 'a'), "(no error)"},
      {"a", "EEXIST: entry already exists"},
  };
  for (const auto& [target, expected] : cases)
    EXPECT_EQ(error_of(mount->symlink(mount.root, "l", target, {})), expected);
  // The name takes 2 bytes and the target's 260 units 2 each; the refused targets left no charge.
  EXPECT_EQ(mount.usage().retained_bytes, 2 + 2 * 260);
  EXPECT_EQ(mount.stat("l").mode, 0120777);
}

TEST(Devices, AreListedAndRead) {
  // The root uses up the only inode, so the device directory and its entries don't count against
  // the limit.
  const Mount mount({.max_inodes = 1});
  const InodeRef dev = mount.hold("dev");
  std::vector<std::string> names;
  for (const auto& entry : must(mount->readdir(dev, must(mount->opendir(dev, {})), 0, 9, {})).entries) {
    names.push_back(entry.name);
    EXPECT_EQ(mount.stat("dev/" + entry.name).mode, 020666);
  }
  EXPECT_THAT(names, ElementsAre("full", "null", "random", "urandom", "zero"));

  const InodeRef zero = mount.hold("dev/zero");
  EXPECT_EQ(mount.read(zero, must(mount->open(zero, {.admit_device = true}, {}))), std::string(65'536, '\0'));
  // The device has no end, so the read must be bounded. Two draws of 16 random bytes agree once in
  // 2 to the 128th, so the inequality below is no gamble.
  const std::string random = mount.read("dev/urandom", {.byte_limit = 16, .end = 16});
  EXPECT_EQ(random.size(), 16);
  EXPECT_NE(random, mount.read("dev/urandom", {.byte_limit = 16, .end = 16}));
  EXPECT_EQ(error_of(mount->create_anonymous(dev, 0600, {})), "ENOTSUP: anonymous device files unavailable");
}

TEST(Session, ReferencesAreValidOnlyWhileHeldAndOnTheirOwnMount) {
  const auto storage = must(new_memory_file_system({}));
  const Mount mount(mount_memory_file_system(storage));
  const Mount other(mount_memory_file_system(storage));
  mount.populate("f=shared");
  EXPECT_EQ(other.read("f"), "shared");

  const InodeRef file = mount.hold("f");
  // hold took one lookup and this takes a second on the same inode, so giving back 3 is refused
  // below and giving back 2 leaves none.
  EXPECT_EQ(must(mount->atomic_link(file, mount.root, "g", {})).inode, file);
  const HandleRef handle = mount.open(file);
  EXPECT_EQ(must(mount->same_inode(file, mount.root, {})), false);
  EXPECT_EQ(error_of(other->same_inode(file, file, {})), "EBADF: foreign inode");
  EXPECT_EQ(error_of(other->flush(file, handle, {})), "EBADF: foreign file handle");
  EXPECT_EQ(error_of(mount->flush(mount.root, handle, {})), "EBADF: invalid file handle");
  EXPECT_EQ(error_of(mount->forget(file, 3)), "EINVAL: invalid lookup decrement");
  EXPECT_EQ(error_of(mount->forget(mount.root, 1)), "EINVAL: invalid lookup decrement");

  // The open handle keeps the inode usable without a lookup; its release then retires the
  // reference.
  ASSERT_OK(mount->forget(file, 2));
  EXPECT_EQ(mount.read(file, handle), "shared");
  ASSERT_OK(mount->release(file, handle, false));
  EXPECT_EQ(error_of(mount->release(file, handle, false)), "EBADF: invalid file handle");
  EXPECT_EQ(error_of(mount->getattr(file, {}, {}, {})), "EBADF: retired inode");
  EXPECT_GT(mount.hold("f").number, handle.number);
}

TEST(Session, OptionalFeaturesAreRefusedClearly) {
  const Mount mount;
  EXPECT_EQ(error_of(mount->list_xattr(mount.root, {})), "ENOTSUP: extended attributes unavailable");
  EXPECT_EQ(error_of(mount->get_xattr(mount.root, "a", cancelled_context())), cancelled_text);
  EXPECT_EQ(error_of(mount->trash(mount.root, "a", cancelled_context())),
            "ENOTSUP: explicit trash unavailable");
}

TEST(Session, AnExceptionPoisonsTheLocksThatItPassesThrough) {
  const auto storage = must(new_memory_file_system({}));
  const Mount mount(mount_memory_file_system(storage));
  const Mount other(mount_memory_file_system(storage));
  // The observation must be made while the storage lock is still healthy, as the last requests
  // need one to hand in.
  const Observation observation = must(other->observe_binding(RequestGuard{other.root, "f"}));

  // The second call of the hook is made under the storage's lock.
  const auto throw_second = [calls = 0]() mutable {
    return ++calls == 2 ? throw std::runtime_error("") : Status();
  };
  EXPECT_THROW(static_cast<void>(mount->verify_observations({.context = {.hook = throw_second}})),
               std::runtime_error);
  // The exception passed through the session lock of the first mount and the storage lock. The
  // second mount's own session lock is unharmed, so its requests get as far as the storage and
  // report that one.
  EXPECT_EQ(mount.read("f"), "EIO: FUSE session lock poisoned");
  EXPECT_EQ(error_of(mount->destroy()), "EIO: session lock poisoned");
  EXPECT_EQ(other.read("f"), "EIO: storage lock poisoned");
  EXPECT_EQ(error_of(other->verify_observations({.observations = {observation}})),
            "EIO: atomic storage lock poisoned");
  EXPECT_FALSE(other->storage_flag());
  EXPECT_FALSE(other->path_limits());
}

}  // namespace
}  // namespace vexa::vfs
