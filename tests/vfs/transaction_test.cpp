/*
 * Tests how operations on the in-memory file system are refused when what the caller saw earlier
 * no longer holds, and how leases later undo or finish a creation. The typical test builds a small
 * tree from text, takes observations, snapshots or leases, disturbs the tree, and then compares
 * error texts and the dumped tree. Whatever is observed must be taken before the disturbance.
 * Where a mount is closed or outlived, a second mount on the same storage makes the changes and
 * reads the result.
 */
#include <functional>

#include "fixture.h"

namespace vexa::vfs {
namespace {

using Change = std::function<void(const Mount&)>;

constexpr std::string_view fine = "(no error)";

void rename_in_root(const Mount& mount, std::string_view from, std::string_view to) {
  must(mount->rename(mount.root, from, mount.root, to, {}));
}

void remove_all(const Mount& mount, std::string_view path) {
  must(remove_path_blocking(*mount, path, {.recursive = true}));
}

TEST(Preconditions, NoticeExactlyTheChangesThatTheyAreAbout) {
  // Each text is the expected outcome of one entry of requests below, in the same order.
  struct Case {
    Change change;
    std::string_view entry, binding, inode, guard, ancestor;
  };
  constexpr std::string_view rebound = "EAGAIN: observed binding changed",
                             detached = "EAGAIN: observed directory detached",
                             denied = "EACCES: observed parent search denied",
                             inode = "EAGAIN: observed inode changed",
                             guard = "EAGAIN: guarded entry changed",
                             parent = "EAGAIN: guarded parent changed",
                             guard_denied = "EACCES: guarded parent search denied";
  // Observations hold inodes, not paths, so renaming d disturbs none of them. Rewriting f keeps
  // its inode, so only the checks with a snapshot fail. Removing f and writing the same content
  // makes a new inode, and all five fail. Without search permission on d the name f cannot be
  // looked up, but the check of the inode alone needs no lookup.
  const Case cases[] = {
      {[](auto& m) { m.populate("d/other=x"); }, fine, fine, fine, fine, fine},
      {[](auto& m) { rename_in_root(m, "d", "e"); }, fine, fine, fine, fine, fine},
      {[](auto& m) { m.populate("d/f=new"); }, rebound, fine, inode, guard, fine},
      {[](auto& m) { remove_all(m, "d/f"), m.populate("d/f=x"); }, rebound, rebound, inode, guard,
       "EAGAIN: retained ancestor moved"},
      {[](auto& m) { remove_all(m, "d"); }, detached, detached, inode, parent, parent},
      {[](auto& m) { m.chmod("d", 0600); }, denied, denied, fine, guard_denied, guard_denied},
  };
  for (const Case& expected : cases) {
    const Mount mount;
    mount.populate("d/ d/f=x");
    // The same file is watched in three ways: by name with a snapshot, by name with its inode, and
    // by inode with the snapshot but no name.
    const RequestGuard entry{mount.hold("d"), "f", mount.snapshot("d/f")};
    const RetainedAncestor binding{entry.parent, "f", mount.hold("d/f")};
    const MutationRequest requests[] = {
        {.observations = {must(mount->observe_binding(entry))}},
        {.observations = {must(mount->observe_binding(binding))}},
        {.observations = {must(mount->observe_binding(InodeState{binding.node, *entry.expected}))}},
        {.guards = {entry}},
        {.retained_ancestors = {binding}},
    };
    expected.change(mount);
    std::vector<std::string> outcomes;
    for (const MutationRequest& request : requests)
      outcomes.push_back(error_of(mount->verify_observations(request)));
    EXPECT_THAT(outcomes, testing::ElementsAre(expected.entry, expected.binding, expected.inode,
                                               expected.guard, expected.ancestor));
  }
}

TEST(Preconditions, AnObservationHoldsBackEveryMutationOfAnotherFileSystem) {
  const Mount observed;
  const Mount mount;
  mount.populate("d/ f=x");
  const InodeRef root = mount.root;
  const InodeRef file = mount.hold("f");
  const HandleRef handle = mount.open(file);
  // The entry lock does not exist yet, so what is observed is its absence, and creating it later
  // makes the request stale.
  const MutationRequest stale{
      .observations = {must(observed->observe_binding(RequestGuard{observed.root, "lock"}))}};
  EXPECT_OK(mount->verify_observations(stale));
  observed.populate("lock=");

  // Each call carries the stale request where its own options take it, including the backup of a
  // link and the cleanup of a tree. The empty batch has nothing to publish and must still be
  // refused.
  const std::string outcomes[] = {
      error_of(mount->open(file, {}, stale)),
      error_of(mount->write(file, handle, 0, as_bytes("y"), stale)),
      error_of(mount->setattr(file, {}, {.size = 0}, {.mutation = stale})),
      error_of(mount->create(root, "new", {.mutation = stale})),
      error_of(mount->mkdir(root, "new", {.mutation = stale})),
      error_of(mount->symlink(root, "new", "f", stale)),
      error_of(mount->atomic_link(file, root, "new", {.preconditions = stale})),
      error_of(mount->atomic_link(file, root, "new", {.backup = {{.preconditions = stale}}})),
      error_of(mount->publish_symlink(root, "new", "f", {.preconditions = stale})),
      error_of(mount->publish_batch({}, stale)),
      error_of(mount->rename(root, "f", root, "new", {.mutation = stale})),
      error_of(mount->unlink(root, "f", {.mutation = stale})),
      error_of(mount->remove_tree(root, "d", {mount.snapshot("d"), stale})),
      error_of(
          must(mount->create_tree_cleanup(root, "d", mount.hold("d"), {}))->cleanup(stale.observations, {})),
  };
  EXPECT_THAT(outcomes, testing::Each("EAGAIN: observed binding changed"));
  EXPECT_EQ(mount.dump(), "d/ f=x");
  ASSERT_OK(observed->destroy());
  EXPECT_EQ(error_of(mount->verify_observations(stale)), "EBADF: observed filesystem destroyed");
}

TEST(CleanupLease, RemovesOnlyWhatIsStillExactlyItsOwn) {
  // The last column is the tree left after the cleanup. The lease follows the parent's inode, so a
  // renamed d is no obstacle. A new file with the same text is still refused, because it is
  // another inode.
  const std::tuple<Change, std::string_view, std::string_view> cases[] = {
      {[](auto&) {}, fine, "d/"},
      {[](auto& m) { rename_in_root(m, "d", "e"); }, fine, "e/"},
      {[](auto& m) { m.populate("d/f=theirs"); }, "EAGAIN: owned output revision changed", "d/ d/f=theirs"},
      {[](auto& m) { remove_all(m, "d/f"); }, "EAGAIN: cleanup entry removed", "d/"},
      {[](auto& m) { remove_all(m, "d/f"), m.populate("d/f=ours"); }, "EAGAIN: cleanup entry replaced",
       "d/ d/f=ours"},
      {[](auto& m) { remove_all(m, "d"), m.populate("d/ d/f=ours"); }, "EAGAIN: cleanup parent detached",
       "d/ d/f=ours"},
      {[](auto& m) { m.chmod("d", 0500); }, "EACCES: cleanup parent mutation denied", "d/ d/f=ours"},
  };
  for (const auto& [change, outcome, left] : cases) {
    const Mount mount;
    mount.populate("d/");
    const CreateReply made = must(mount->create(mount.hold("d"), "f", {.cleanup_lease = true}));
    ASSERT_OK(mount->write(made.entry.inode, made.handle, 0, as_bytes("ours!"), {}));
    // Changes through the creating handle stay the lease's own: "ours!" is cut to 4 bytes, "ours",
    // and the undisturbed cleanup still succeeds.
    ASSERT_OK(mount->setattr(made.entry.inode, made.handle, {.size = 4}, {}));
    change(mount);
    EXPECT_EQ(error_of(made.lease->cleanup({}, {})), outcome);
    // After a cleanup, dismiss reports the cleanup's outcome, be it success or failure.
    EXPECT_EQ(error_of(made.lease->dismiss()), outcome);
    EXPECT_EQ(mount.dump(), left);
  }
}

TEST(CleanupLease, TheCreatingHandleStopsAtAForeignChange) {
  const Mount mount;
  const auto [entry, handle, lease, outcome] = must(mount->create(mount.root, "f", {.cleanup_lease = true}));
  EXPECT_EQ(lease->debug_text(), fmt::format("MemoryTreeCleanup {{ id: {} }}", handle.number - 1));
  mount.populate("f=theirs");
  // The rewrite did not go through the creating handle, so that handle may no longer write or
  // truncate the file.
  EXPECT_EQ(error_of(mount->write(entry.inode, handle, 0, as_bytes("x"), {})),
            "EAGAIN: owned output changed");
  EXPECT_EQ(error_of(mount->setattr(entry.inode, handle, {.size = 0}, {})), "EAGAIN: owned output changed");

  constexpr std::string_view not_live = "EAGAIN: foreign or retired cleanup lease";
  // This check asks whether the lease is open and belongs to the inode, not whether the content is
  // unchanged, so it passes even after the foreign write.
  EXPECT_OK(mount->check_cleanup_lease(*lease, entry.inode, {}));
  EXPECT_EQ(error_of(mount->check_cleanup_lease(*lease, mount.root, {})), not_live);
  EXPECT_OK(lease->dismiss());
  EXPECT_EQ(error_of(mount->check_cleanup_lease(*lease, entry.inode, {})), not_live);
  EXPECT_EQ(error_of(lease->cleanup({}, {})), "EBADF: cleanup already closed");
  EXPECT_EQ(mount.dump(), "f=theirs");
}

TEST(CleanupLease, CoversAWholeDirectoryAndOutlivesItsMount) {
  const auto storage = must(new_memory_file_system({}));
  const Mount watcher(mount_memory_file_system(storage));
  std::shared_ptr<TreeCleanup> lease;
  {
    const Mount mount(mount_memory_file_system(storage));
    mount.populate("d/ f=x");
    const auto take = [&](std::string_view name, std::string_view path) {
      return mount->create_tree_cleanup(mount.root, name, mount.hold(path), {});
    };
    EXPECT_EQ(error_of(take("f", "f")), "ENOTDIR: tree cleanup needs a directory");
    EXPECT_EQ(error_of(take("f", "d")), "EAGAIN: cleanup entry changed");
    lease = must(take("d", "d"));
  }
  // These entries are added by another mount after the lease was taken, and the cleanup removes
  // them too: a directory lease is not tied to the contents it began with.
  watcher.populate("d/e/ d/e/g=x");
  EXPECT_OK(lease->cleanup({}, {}));
  EXPECT_EQ(watcher.dump(), "f=x");
}

TEST(ModeRestore, AppliesOnlyToAnUndisturbedDirectory) {
  // Modes include the directory type bits 040000, so 0555 reads back as 040555. A removed
  // directory still gets its mode through its inode. In the refused cases the mode stays as it
  // was, 0700 from mkdir or the 0750 set since.
  const std::tuple<Change, std::string_view, std::uint32_t> cases[] = {
      {[](auto&) {}, fine, 040555},
      {[](auto& m) { remove_all(m, "a/d"); }, fine, 040555},
      {[](auto& m) { m.chmod("a/d", 0750); }, "EAGAIN: restoration mode changed", 040750},
      {[](auto& m) { rename_in_root(m, "a", "b"); }, "EAGAIN: restoration ancestor removed", 040700},
      {[](auto& m) { rename_in_root(m, "a", "b"), m.populate("a/"); },
       "EAGAIN: restoration ancestor replaced", 040700},
      {[](auto& m) { m.chmod("/", 0600); }, "EACCES: restoration ancestor search denied", 040700},
  };
  for (const auto& [change, outcome, mode] : cases) {
    const Mount mount;
    mount.populate("a/");
    // Ties the restoration to the root entry a still being this inode, which is why renaming a
    // stops it although d itself is untouched.
    const RetainedAncestor ancestor{mount.root, "a", mount.hold("a")};
    const MkdirReply made = must(
        mount->mkdir(ancestor.node, "d",
                     {.mode = 0700, .restore_mode = 0555, .mutation = {.retained_ancestors = {ancestor}}}));
    change(mount);
    EXPECT_EQ(error_of(made.mode_restore->restore()), outcome);
    // The second call repeats the first outcome. After a success the mode is already 0555 rather
    // than 0700, so testing the mode again would fail.
    EXPECT_EQ(error_of(made.mode_restore->restore()), outcome);
    EXPECT_EQ(must(mount->getattr(made.entry.inode, {}, {}, {})).mode, mode);
  }
}

TEST(ModeRestore, TakesItsIdBeforeTheCleanupLeaseOfTheSameMkdir) {
  const Mount mount;
  const MkdirReply made = must(mount->mkdir(mount.root, "d", {.restore_mode = 0700, .cleanup_lease = true}));
  const std::string restore = made.mode_restore->debug_text();
  const std::uint64_t id = std::stoull(restore.substr(restore.find(':') + 1));
  EXPECT_EQ(restore, fmt::format("MemoryModeRestore {{ id: {} }}", id));
  EXPECT_EQ(made.cleanup->debug_text(), fmt::format("MemoryTreeCleanup {{ id: {} }}", id + 1));
}

TEST(Destroy, RestoresModesThenCarriesOutEveryOpenLeaseAndReportsTheFirstFailure) {
  const auto storage = must(new_memory_file_system({}));
  const Mount mount(mount_memory_file_system(storage));
  const Mount watcher(mount_memory_file_system(storage));
  // The order decides the result: changed fails first with its revision error, ahead of removed,
  // whose entry is gone. The file open is still cleaned up despite both failures.
  for (const char* name : {"changed", "removed", "open"})
    ASSERT_OK(mount->create(mount.root, name, {.cleanup_lease = true}));
  ASSERT_OK(must(mount->create(mount.root, "kept", {.cleanup_lease = true})).lease->dismiss());
  // This tree can go only once its mode is restored.
  ASSERT_OK(mount->mkdir(mount.root, "d", {.mode = 0300, .restore_mode = 0700, .cleanup_lease = true}));
  // Mode 0300 lets the watcher add f to d but gives no read permission, so the tree's cleanup
  // depends on the restored mode.
  watcher.populate("d/f=x changed=x");
  remove_all(watcher, "removed");

  EXPECT_EQ(error_of(mount->destroy()), "EAGAIN: owned output revision changed");
  EXPECT_EQ(error_of(mount->destroy()), "EAGAIN: owned output revision changed");
  EXPECT_EQ(watcher.dump(), "changed=x kept=");
  EXPECT_EQ(watcher.usage().metadata_units, 5);
  EXPECT_EQ(mount.read("kept"), "EBADF: filesystem destroyed");
}

TEST(AtomicLink, ReplacesAndBacksUpAsAsked) {
  // Each call works on a new tree, so the request is built by a function from that tree's own
  // snapshots. Success gives the dumped tree and failure the error text, after a check that
  // nothing changed.
  const auto link = [](std::string_view source, std::string_view name,
                       const std::function<AtomicLinkRequest(const Mount&)>& make_request) {
    const Mount mount;
    mount.populate("bak=older d/ dst=old src=new");
    const AtomicLinkRequest request = make_request(mount);
    const Result<LookupEntry> linked = mount->atomic_link(mount.hold(source), mount.root, name, request);
    if (linked) return mount.dump();
    EXPECT_EQ(mount.dump(), "bak=older d/ dst=old src=new");
    return error_of(linked);
  };
  const auto plainly = [](const Mount&) { return AtomicLinkRequest(); };
  const auto replacing = [](const std::string& path) {
    return [=](const Mount& m) { return AtomicLinkRequest{m.snapshot(path)}; };
  };
  // These requests all replace dst. An empty parent means the root, and expects_entry adds a
  // snapshot of the entry that the backup is to overwrite; without it the backup name must be
  // free.
  const auto backing_up = [](const std::string& parent, const std::string& name, bool expects_entry,
                             bool move) {
    return [=](const Mount& m) {
      BackupSpec backup{
          .parent = parent.empty() ? m.root : m.hold(parent), .name = name, .move_replaced = move};
      if (expects_entry) backup.expected = m.snapshot(name);
      return AtomicLinkRequest{m.snapshot("dst"), backup};
    };
  };
  EXPECT_EQ(link("src", "x", plainly), "bak=older d/ dst=old src=new x=new");
  EXPECT_EQ(link("src", "dst", replacing("dst")), "bak=older d/ dst=new src=new");
  EXPECT_EQ(link("src", "src", replacing("src")), "bak=older d/ dst=old src=new");
  // The old text goes to the sibling bak, replacing "older". Moving the replaced file allows
  // another directory, as with d/b next; without the move the same target is refused further down.
  EXPECT_EQ(link("src", "dst", backing_up("", "bak", true, false)), "bak=old d/ dst=new src=new");
  EXPECT_EQ(link("src", "dst", backing_up("d", "b", false, true)), "bak=older d/ d/b=old dst=new src=new");
  EXPECT_EQ(link("d", "x", plainly), "EPERM: directory hardlinks are forbidden");
  EXPECT_EQ(link("dev/null", "x", plainly), "ENOTSUP: device hardlinks unavailable");
  EXPECT_EQ(link("src", "dst", plainly), "EEXIST: hardlink destination exists");
  EXPECT_EQ(link("src", "d", replacing("d")), "EISDIR: hardlink destination is a directory");
  EXPECT_EQ(link("src", "dst", backing_up("d", "b", false, false)), "ENOTSUP: backup must be a sibling");
  EXPECT_EQ(link("src", "dst", backing_up("", "dst", true, true)), "EINVAL: backup must be distinct");
  EXPECT_EQ(link("src", "dst", backing_up("", "bak", false, true)), "EEXIST: backup exists");
  EXPECT_EQ(link("src", "dst", backing_up("", "d", true, true)), "EISDIR: backup is a directory");
  EXPECT_EQ(link("src", "dst", backing_up("", "src", true, true)),
            "EINVAL: backup would overwrite hardlink source");
}

TEST(AtomicLink, BringsBackAFileOnlyWhileItIsOpen) {
  const Mount mount({.max_inodes = 2});
  mount.populate("f=text");
  const InodeRef file = mount.hold("f");
  remove_all(mount, "f");
  EXPECT_EQ(error_of(mount->atomic_link(file, mount.root, "g", {})),
            "ENOENT: cannot resurrect an unlinked file");
  // Holding the inode was not enough above; an open handle is what lets the file get a name again.
  mount.open(file);
  EXPECT_EQ(must(mount->atomic_link(file, mount.root, "g", {})).attributes.link_count, 1);
  EXPECT_EQ(mount.dump(), "g=text");
  // The root and this file fill the limit, so the relinked file must be counted once, not as an
  // unlinked file and a name together.
  EXPECT_EQ(mount.usage().inodes, 2);
}

TEST(AtomicLink, KeepsTheDestinationWhenItsReplacementWouldPassTheInodeLimit) {
  const Mount mount({.max_inodes = 3});
  mount.populate("dst=old src=new");
  const InodeRef source = mount.hold("src");
  const AtomicLinkRequest request{mount.snapshot("dst")};
  // While it is held, the replaced file would go on counting beside the new name.
  const InodeRef replaced = mount.hold("dst");
  // The limit covers the root, dst and src. With the replaced file held, the link would need 4
  // places: the root, two names and that file. Forgetting it brings the need back to 3.
  EXPECT_EQ(error_of(mount->atomic_link(source, mount.root, "dst", request)), no_inode_text);
  EXPECT_EQ(mount.dump(), "dst=old src=new");
  ASSERT_OK(mount->forget(replaced, 1));
  EXPECT_OK(mount->atomic_link(source, mount.root, "dst", request));
}

TEST(Link, OnlyChecksTheNames) {
  const Mount mount;
  // There is no entry a, yet the call succeeds and creates nothing, as the empty dump shows. The
  // names that touch dev are refused.
  EXPECT_OK(mount->link(mount.root, "a", mount.root, "b", {}));
  EXPECT_EQ(error_of(mount->link(mount.root, "dev", mount.root, "b", {})), "EBUSY: protected device entry");
  EXPECT_EQ(error_of(mount->link(mount.root, "a", mount.hold("dev"), "b", {})),
            "ENOTSUP: device namespace hard links unavailable");
  EXPECT_EQ(mount.dump(), "");
}

}  // namespace
}  // namespace vexa::vfs
