/*
 * Checks how files, batches of files and symlinks are put under a name in one step, and that a
 * refused attempt leaves the mount as it was. Several tests use a helper that records usage and
 * tree, runs one publication and yields the new tree or the error text, so one string states the
 * outcome. Content comes from sources whose callbacks can fail or change the mount while the
 * publication is under way. A receipt is a snapshot of the entry to be replaced and has to be
 * taken after its last change, because a stale one is refused.
 */
#include "fixture.h"
#include "sources.h"

namespace vexa::vfs {
namespace {

// The tree after publishing "new" at `name`, or the text of a failure, which must have changed nothing.
std::string publish(const Mount& mount, std::string_view name, const PublicationRequest& request,
                    std::unique_ptr<ContentSource> source = source_of({"n", "", "ew"})) {
  // Usage is compared as well as the tree, since a leaked charge, lookup or handle would not show
  // in the dump. The default source delivers "n", nothing and "ew", so an empty chunk in the
  // middle must not end the content.
  const FileSystemUsage usage = mount.usage();
  const std::string tree = mount.dump();
  const Result<PublishedFile> published = mount->publish_file(mount.root, name, std::move(source), request);
  if (published) {
    // The reply carries a lookup on the new inode. Unless it is given back, the inode stays held
    // and its bytes cannot be reused by a later publication.
    must(mount->forget(published->entry.inode, 1));
    return mount.dump();
  }
  EXPECT_EQ(mount.usage(), usage);
  EXPECT_EQ(mount.dump(), tree);
  return error_of(published);
}

TEST(PublishFile, RefusesWhatItCannotDoExactly) {
  // The default content "new" fits exactly into 3 bytes, so the mount's own file limit plays no
  // part in the table below.
  const Mount mount({.max_file_bytes = 3});
  mount.populate("d/ f=old l->f readonly=x");
  mount.chmod("readonly", 0400);
  // Stays valid through the whole table because no refused case changes f. The last publication of
  // this test still needs it.
  const EntrySnapshot f = mount.snapshot("f");
  const BackupSpec backup{.parent = mount.root, .name = "bak"};
  // Without a receipt the name must be free, with one it must still be that very entry: f without
  // a receipt is EEXIST, the absent g with f's receipt is EAGAIN. Companions are entries that go
  // along with the publication and follow the same rule, so f named without its receipt counts as
  // changed. A companion may not be the target itself, a repeated entry or a directory.
  const std::tuple<std::string_view, PublicationRequest, std::string_view> cases[] = {
      {"f", {}, "EEXIST: publication entry exists"},
      {"g", {.receipt = f}, "EAGAIN: publication entry changed"},
      {"f", {.receipt = Mount().snapshot("/")}, "EAGAIN: foreign publication receipt"},
      {"d", {.receipt = mount.snapshot("d")}, "EINVAL: cannot publish over a directory"},
      {"g", {.mode = 010000}, "EINVAL: invalid publication mode"},
      {"g", {.size_limit = 2}, "EFBIG: publication size limit exceeded"},
      {"g", {.backup = backup}, "EINVAL: backup requires replacement"},
      {"g", {.preserve_identity = true}, "EINVAL: identity preservation requires an existing file"},
      {"l",
       {.receipt = mount.snapshot("l"), .preserve_identity = true},
       "EINVAL: identity preservation requires a regular file"},
      {"readonly",
       {.receipt = mount.snapshot("readonly"), .preserve_identity = true},
       "EACCES: publication write denied"},
      {"f",
       {.receipt = f, .backup = backup, .preserve_identity = true},
       "EINVAL: backup cannot preserve target identity"},
      {"f",
       {.receipt = f, .backup = backup, .companions = {{mount.root, "x"}}},
       "ENOTSUP: backup with companion removal unavailable"},
      {"g", {.companions = {{mount.root, "f"}}}, "EAGAIN: guarded entry changed"},
      {"g", {.companions = {{mount.root, "g"}}}, "EINVAL: invalid publication companion"},
      {"g",
       {.companions = {{mount.root, "f", f}, {mount.root, "f", f}}},
       "EINVAL: invalid publication companion"},
      {"g",
       {.companions = {{mount.root, "d", mount.snapshot("d")}}},
       "EINVAL: invalid publication companion"},
  };
  // One mount can serve all cases, because publish verifies after each refusal that nothing
  // changed.
  for (const auto& [name, request, expected] : cases) EXPECT_EQ(publish(mount, name, request), expected);
  // Chunks are added up: "abc" fills the 3 bytes and "d" is the fourth.
  EXPECT_EQ(publish(mount, "g", {}, source_of({"abc", "d"})), "EFBIG: file too large");

  // Builds a source callback that fails with the given text. As second argument of source_of it
  // fails while content is fetched, as third when the source is finished. If both would fail, the
  // earlier failure is the one reported.
  const auto failing = [](std::string text) { return [=](auto&) -> Status { return fail(text); }; };
  EXPECT_EQ(publish(mount, "g", {}, source_of({"a"}, failing("EIO: next"), failing("EIO: finish"))),
            "EIO: next");
  EXPECT_EQ(publish(mount, "g", {}, source_of({"a"}, {}, failing("EIO: finish"))), "EIO: finish");
  // Succeeds at the edge of each condition: 3 bytes pass a limit of 3, f matches its receipt and
  // is removed, and "absent" has no receipt and is indeed missing. The link l stays although its
  // target is gone.
  EXPECT_EQ(
      publish(mount, "g", {.size_limit = 3, .companions = {{mount.root, "f", f}, {mount.root, "absent"}}}),
      "d/ g=new l->f readonly=x");
}

TEST(PublishFile, KeepsTheInodeWhereItIsAskedTo) {
  const Mount mount;
  mount.populate("f=old");
  ASSERT_OK(mount->setattr(mount.hold("f"), {}, {.modification_time = 7, .mode = 0640}, {}));
  const NodeAttributes original = mount.stat("f");

  // Keeping the inode means that identity and mode 0640 survive, and that the revision rises by
  // exactly one for the whole publication.
  EXPECT_EQ(
      publish(mount, "f", {.receipt = original.snapshot, .modification_time = 9, .preserve_identity = true}),
      "f=new");
  EXPECT_EQ(mount.stat("f").identity, original.identity);
  EXPECT_EQ(mount.stat("f").mode, 0100640);
  EXPECT_EQ(mount.snapshot("f").revision, original.snapshot->revision + 1);

  // With move_replaced the old inode itself goes to the backup name, identity included. The name f
  // gets a new inode that does not inherit 0640 but has mode 0666, as the request names none.
  const BackupSpec move{.parent = mount.root, .name = "moved", .move_replaced = true};
  EXPECT_EQ(publish(mount, "f", {.receipt = mount.snapshot("f"), .backup = move}, source_of({"2"})),
            "f=2 moved=new");
  EXPECT_EQ(mount.stat("moved").identity, original.identity);
  EXPECT_EQ(mount.stat("f").mode, 0100666);

  // Without move_replaced the backup is a new inode that takes over content, mode and modification
  // time. The 9 checked below was set by the first publication and came along with the move. A
  // source without chunks publishes an empty file.
  const BackupSpec copy{.parent = mount.root, .name = "copy"};
  EXPECT_EQ(publish(mount, "moved", {.receipt = mount.snapshot("moved"), .backup = copy}, source_of({})),
            "copy=new f=2 moved=");
  EXPECT_NE(mount.stat("copy").identity, original.identity);
  EXPECT_EQ(mount.stat("copy").mode, 0100640);
  EXPECT_TRUE(mount.stat("copy").times.modification == 9);
}

TEST(PublishFile, ChecksAgainAfterTheContentHasArrived) {
  const Mount mount;
  mount.populate("d/ d/f=old");
  // The source callback changes the mount after the publication has begun, so a conflict caused by
  // `meanwhile` is found only if the name is checked again once the content is there.
  const auto publish_while = [&](std::string_view name, const PublicationRequest& request,
                                 std::string meanwhile) {
    const InodeRef parent = mount.hold("d");
    const auto interfere = [&](auto&) {
      mount.populate(meanwhile);
      return mount->forget(parent, 1);  // The publication's pin keeps it valid.
    };
    return mount->publish_file(parent, name, source_of({"new"}, interfere), request);
  };
  EXPECT_EQ(error_of(publish_while("g", {}, "d/g=theirs")), "EEXIST: publication entry exists");
  EXPECT_EQ(error_of(publish_while("f", {.receipt = mount.snapshot("d/f")}, "d/f=theirs")),
            "EAGAIN: publication entry changed");
  // The callback gave back the test's own lookup on d, so anything left over here would be a pin
  // that a refused publication failed to drop.
  EXPECT_EQ(mount.usage().session, Mount().usage().session);

  // A change to another entry does not disturb the publication. The lease obtained through
  // register_cleanup removes d/h again and leaves the entries written meanwhile alone.
  const PublishedFile published = must(publish_while("h", {.register_cleanup = true}, "other="));
  EXPECT_EQ(mount.read("d/h"), "new");
  EXPECT_OK(published.lease->cleanup({}, {}));
  EXPECT_EQ(mount.dump(), "d/ d/f=theirs d/g=theirs other=");
}

TEST(PublishFile, MayReuseOnlyTheBytesThatGoAway) {
  // The file f fills the 3 bytes, so a replacement fits only if the old bytes are released with
  // it. The rule is the same with and without a reservation; only the error text differs.
  for (const bool reserve : {false, true}) {
    const std::string_view full =
        reserve ? "ENOSPC: publication byte limit exceeded" : "ENOSPC: byte limit exceeded";
    const Mount mount({.max_total_bytes = 3});
    mount.populate("f=old");
    PublicationRequest request{.receipt = mount.snapshot("f"), .reserve_capacity = reserve};
    EXPECT_EQ(publish(mount, "f", request, source_of({"new", "!"})), full);
    // A moved backup keeps the old bytes in use, which would make 3 + 3 = 6 bytes against a limit
    // of 3.
    request.backup = {.parent = mount.root, .name = "bak", .move_replaced = true};
    EXPECT_EQ(publish(mount, "f", request), full);
    request.backup.reset();
    // A held lookup keeps the replaced inode and its bytes alive after the name has passed to
    // another, so they cannot be reused before it is forgotten.
    const InodeRef held = mount.hold("f");
    EXPECT_EQ(publish(mount, "f", request), full);
    ASSERT_OK(mount->forget(held, 1));
    EXPECT_EQ(publish(mount, "f", request), "f=new");
  }
}

TEST(PublishFile, ReservedRoomIsKeptFromOthers) {
  // The root and "other" take two of the three inodes, which leaves f the last one and all 3
  // bytes.
  const Mount mount({.max_total_bytes = 3, .max_inodes = 3});
  mount.populate("other=");
  // Runs while f is being published: its room is already denied to others although f is not yet
  // visible. Returning success lets the publication go on.
  const auto compete = [&](auto&) {
    EXPECT_EQ(error_of(mount.write("other", "x")), "ENOSPC: byte limit exceeded");
    EXPECT_EQ(error_of(mount.write("third", "")), no_inode_text);
    return Status();
  };
  EXPECT_EQ(publish(mount, "f", {.reserve_capacity = true}, source_of({"new"}, compete)), "f=new other=");
  // The root, "other" and f now use all three inodes. The text tells whether the reservation or
  // the ordinary charge refused.
  EXPECT_EQ(publish(mount, "g", {.reserve_capacity = true}, source_of({})),
            "ENOSPC: publication inode limit exceeded");
  EXPECT_EQ(publish(mount, "g", {}, source_of({})), no_inode_text);
}

TEST(PublishFile, RunningOutOfMemoryAtAnyChargeChangesNothing) {
  for (const auto limit : {&MemoryLimits::max_retained_bytes, &MemoryLimits::max_metadata_units}) {
    MemoryLimits limits{.max_file_bytes = 3};
    int failures = 0;
    // Raises one limit by one per round, on a fresh mount, until the publication gets through.
    // Each smaller value must end in the out-of-memory text with usage and tree unchanged, which
    // publish verifies. The loop has no bound of its own: it ends with the first success or a
    // failed assertion.
    for (limits.*limit = 5;; ++(limits.*limit), ++failures) {
      const Mount mount(limits);
      mount.populate("f=old");
      const BackupSpec copy{.parent = mount.root, .name = "bak"};
      const std::string outcome = publish(mount, "f", {.receipt = mount.snapshot("f"), .backup = copy});
      if (outcome == "bak=old f=new") break;
      ASSERT_EQ(outcome, no_memory_text);
    }
    // Guards against a start value that is already sufficient, with which the loop would test
    // nothing.
    EXPECT_GE(failures, 2);
  }
}

// Each name gets its own name as content. Those that exist are replaced.
std::vector<BatchPublication> batch_of(const Mount& mount, std::initializer_list<std::string> names) {
  std::vector<BatchPublication> files;
  for (const std::string& name : names) {
    files.push_back({.parent = mount.root, .name = name, .source = source_of({name})});
    // A name that cannot be read gets no receipt and so must still be free at installation.
    // Receipts go stale, so a batch has to be built after the last change to its targets.
    if (mount.read(name) != missing_text) files.back().receipt = mount.snapshot(name);
  }
  return files;
}

TEST(PublishBatch, InstallsAllOrNothing) {
  // Three of the five inodes are in use: the root, a and l. Content is as long as its name, so a,
  // bbbb and cccc need 1 + 4 + 4 = 9 of 8 bytes, and three new names would make 6 inodes.
  const Mount mount({.max_total_bytes = 8, .max_file_bytes = 5, .max_inodes = 5});
  mount.populate("a=old l->a");
  const FileSystemUsage before = mount.usage();
  const auto refusal = [&](std::vector<BatchPublication> files, const OperationContext& context = {}) {
    const std::string error = error_of(mount->publish_batch(std::move(files), {.context = context}));
    EXPECT_EQ(mount.usage(), before);
    EXPECT_EQ(mount.dump(), "a=old l->a");
    return error;
  };
  auto limited = batch_of(mount, {"a", "b", "cc"});
  limited[2].size_limit = 1;
  EXPECT_EQ(refusal(std::move(limited)), "EFBIG: publication size limit exceeded");
  EXPECT_EQ(refusal(batch_of(mount, {"a", "b", "cccccc"})), "EFBIG: file too large");
  EXPECT_EQ(refusal(batch_of(mount, {"a", "bbbb", "cccc"})), "ENOSPC: batch byte limit exceeded");
  EXPECT_EQ(refusal(batch_of(mount, {"b", "c", "d"})), "ENOSPC: batch inode limit exceeded");
  EXPECT_EQ(refusal(batch_of(mount, {"b", "b"})), "EINVAL: duplicate batch publication destination");
  EXPECT_EQ(refusal(batch_of(mount, {"b", "l"})), "EINVAL: batch target must be a regular file");
  // An empty batch succeeds and changes nothing; this is the text error_of gives for a success.
  EXPECT_EQ(refusal({}), "(no error)");

  // Lets the injected failure come one step later each round until the batch gets through. The
  // batch is rebuilt every time because the call takes over its sources. It fits exactly: 1 + 3 +
  // 4 = 8 bytes once the old ones of a are released, and 5 inodes.
  for (int step = 0;; ++step) {
    const auto entries =
        mount->publish_batch(batch_of(mount, {"a", "bbb", "cccc"}), {.context = failing_from(step)});
    if (entries) break;
    ASSERT_EQ(error_of(entries), "EIO: injected");
    ASSERT_EQ(mount.usage(), before);
  }
  EXPECT_EQ(mount.dump(), "a=a bbb=bbb cccc=cccc l->a");
}

TEST(PublishBatch, ReusesTheBytesOfAFileOnlyIfAllItsNamesGo) {
  const Mount mount({.max_total_bytes = 2});
  mount.populate("a=xx");
  // Makes b a second name of a's inode. Two lookups go back, one from hold and one from the link
  // reply; one left over would keep the bytes alive and spoil the last publication.
  ASSERT_OK(mount->forget(must(mount->atomic_link(mount.hold("a"), mount.root, "b", {})).inode, 2));
  // The old 2 bytes are still needed by b, so one more makes 3. When both names are replaced they
  // are released, and 1 + 1 fits.
  EXPECT_EQ(error_of(mount->publish_batch(batch_of(mount, {"a"}), {})), "ENOSPC: batch byte limit exceeded");
  EXPECT_OK(mount->publish_batch(batch_of(mount, {"a", "b"}), {}));
  EXPECT_EQ(mount.dump(), "a=a b=b");
}

TEST(PublishSymlink, ReplacesAndBacksUpWithinTheInodeLimit) {
  const Mount mount({.max_inodes = 3});
  const auto publish_link = [&](std::string_view name, std::string_view target,
                                const PublicationRequest& request) {
    const Result<LookupEntry> link = mount->publish_symlink(mount.root, name, target, request);
    return link ? mount.dump() : error_of(link);
  };
  EXPECT_EQ(publish_link("l", "one", {.mode = 0700, .modification_time = 5, .size_limit = 3}), "l->one");
  const BackupSpec copy{.parent = mount.root, .name = "bak"};
  // The backup is a copy that needs an inode of its own, so the root, l and bak now use all three.
  EXPECT_EQ(publish_link("l", "two", {.receipt = mount.snapshot("l"), .backup = copy}), "bak->one l->two");
  EXPECT_EQ(mount.stat("bak").mode, 0120700);
  EXPECT_TRUE(mount.stat("bak").times.modification == 5);
  // Works with no inode free, because the link being replaced makes room for the new one.
  EXPECT_EQ(publish_link("l", "three", {.receipt = mount.snapshot("l")}), "bak->one l->three");

  const BackupSpec second{.parent = mount.root, .name = "bak2"};
  EXPECT_EQ(publish_link("l", "x", {.receipt = mount.snapshot("l"), .backup = second}),
            "ENOSPC: backup inode limit exceeded");
  EXPECT_EQ(publish_link("m", "x", {}), no_inode_text);
  // No inode is left for m, so these errors also show that the request is judged before inodes are
  // counted.
  EXPECT_EQ(publish_link("m", "four", {.size_limit = 3}), "EFBIG: symlink target exceeds publication limit");
  EXPECT_EQ(publish_link("m", "", {}), "EINVAL: invalid symlink target");
  EXPECT_EQ(publish_link("m", "x", {.register_cleanup = true}),
            "ENOTSUP: symlink publication option unavailable");
}

TEST(Publication, StampsTheNewEntryAndItsParentAtOneInstant) {
  // The clock is read in whole milliseconds, so only many rounds catch two readings that differ.
  const Mount mount;
  // The suffixes keep the three names of a round apart, so each call creates an entry and stamps
  // the root. Forgetting each lookup at once keeps them from piling up over the rounds.
  for (int round = 0; round < 5'000; ++round) {
    const std::string name = "f" + std::to_string(round);
    const PublishedFile file = must(mount->publish_file(mount.root, name, source_of({"x"}), {}));
    ASSERT_EQ(mount.stat("/").times.modification, file.entry.attributes.times.birth) << round;
    must(mount->forget(file.entry.inode, 1));
    const LookupEntry link = must(mount->publish_symlink(mount.root, name + "l", "x", {}));
    ASSERT_EQ(mount.stat("/").times.modification, link.attributes.times.birth) << round;
    must(mount->forget(link.inode, 1));
    const LookupEntry batched = must(mount->publish_batch(batch_of(mount, {name + "b"}), {})).at(0);
    ASSERT_EQ(mount.stat("/").times.modification, batched.attributes.times.birth) << round;
    must(mount->forget(batched.inode, 1));
  }
}
}  // namespace
}  // namespace vexa::vfs
