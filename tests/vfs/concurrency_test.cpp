// These say most in a build with -DVEXA_SANITIZERS=thread, which also reports locks taken in both orders.
#include <atomic>
#include <future>
#include <latch>
#include <thread>

#include "fixture.h"
#include "sources.h"

namespace vexa::vfs {
namespace {

constexpr int rounds = 1'000;

// Each thread changes its own file system while observing the other's, so the two meet in opposite
// directions. A locking order that depends on the roles would deadlock or be reported here.
TEST(Concurrency, TwoFileSystemsMayObserveEachOther) {
  const Mount first;
  const Mount second;
  std::latch start(2);
  const auto work = [&](const Mount& own, const Mount& other) {
    start.arrive_and_wait();
    for (int round = 0; round < rounds; ++round) {
      // The other's file comes and goes, so any step may find its observation stale.
      const Result<Observation> absent = other->observe_binding(RequestGuard{other.root, "f"});
      // Nothing creates "never", so this observation stays true, unlike that of "f", which the
      // other thread can outdate at any moment.
      MutationRequest request{
          .observations = {must(other->observe_binding(RequestGuard{other.root, "never"}))}};
      if (absent) request.observations.push_back(*absent);
      const Result<CreateReply> made = own->create(own.root, "f", {.mutation = request});
      // A stale observation is the only failure allowed. Nothing was created then, so there is
      // nothing to undo before the next round.
      if (!made) {
        EXPECT_EQ(error_of(made), "EAGAIN: observed binding changed");
        continue;
      }
      // Keeps only the observation of "never". The steps below must succeed, and with that of "f"
      // they could fail whenever the other thread moves on.
      request.observations.erase(request.observations.begin() + 1, request.observations.end());
      EXPECT_OK(own->write(made->entry.inode, made->handle, 0, as_bytes("text"), request));
      EXPECT_OK(own->unlink(own.root, "f", {.mutation = request}));
      EXPECT_OK(own->release(made->entry.inode, made->handle, false));
      // Gives back the lookup that create counted. With the unlink and the release, this leaves
      // the round without a trace, which the usage checks at the end rely on.
      EXPECT_OK(own->forget(made->entry.inode, 1));
    }
  };
  std::thread other([&] { work(second, first); });
  work(first, second);
  other.join();
  EXPECT_EQ(first.usage(), Mount().usage());
  EXPECT_EQ(second.usage(), Mount().usage());
}

TEST(Concurrency, ALeaseMayBeCheckedWhileItCloses) {
  const Mount mount;
  for (int round = 0; round < rounds / 4; ++round) {
    const MkdirReply made =
        must(mount->mkdir(mount.root, "d", {.restore_mode = 0700, .cleanup_lease = true}));
    // Closes the lease while the main thread keeps checking it. That loop ends only when a check
    // fails, so it runs across the moment of closing.
    std::thread closer([&] {
      EXPECT_OK(made.mode_restore->restore());
      EXPECT_OK(made.cleanup->cleanup({}, {}));
    });
    while (mount->check_cleanup_lease(*made.cleanup, made.entry.inode, {})) std::this_thread::yield();
    closer.join();
    ASSERT_OK(mount->forget(made.entry.inode, 1));
  }
  EXPECT_EQ(mount.usage(), Mount().usage());
}

// Two mounts share one storage: one replaces the file over and over while the other reads it. Each
// version is a single letter six times, so a mixed string would mean that a read had seen parts of
// two versions.
TEST(Concurrency, APublicationIsSeenWholeOrNotAtAll) {
  const auto storage = must(new_memory_file_system({}));
  const Mount writer(mount_memory_file_system(storage));
  const Mount reader(mount_memory_file_system(storage));
  writer.populate("f=aaaaaa");
  std::atomic<bool> done = false;
  std::thread reading([&] {
    while (!done) {
      // Chunks of one byte spread a read over many steps, which gives a publication the chance to
      // fall between them.
      const std::string seen = reader.read("f", {.chunk_size = 1});
      ASSERT_EQ(seen, std::string(6, seen.at(0)));
    }
  });
  for (int round = 0; round < rounds; ++round) {
    // The source delivers the content in three parts of two letters: round 27 publishes "bb" three
    // times, as 27 % 26 is 1.
    const std::string third(2, static_cast<char>('a' + round % 26));
    // The receipt is taken anew in each round, since the previous publication has replaced the
    // file. Even rounds preserve the identity and odd ones do not, so both ways are read against.
    const PublicationRequest request{.receipt = writer.snapshot("f"), .preserve_identity = round % 2 == 0};
    const auto published = writer->publish_file(writer.root, "f", source_of({third, third, third}), request);
    EXPECT_OK(writer->forget(must(published).entry.inode, 1));
  }
  done = true;
  reading.join();
}

TEST(Concurrency, AWaitingSourceIsInterruptedByCancelAndByDestroy) {
  for (const bool destroy : {false, true}) {
    const Mount mount;
    const auto token = std::make_shared<CancellationToken>();
    std::latch waiting(1);
    std::atomic<int> finishes = 0;
    // Signals that the publication has reached its source, then blocks until interrupted. Without
    // the latch, the cancel or destroy below could come before there was anything to interrupt.
    const auto wait = [&](CancellationToken& interrupt) {
      waiting.count_down();
      interrupt.wait_until_cancelled();
      return Status();
    };
    const auto finish = [&](CancellationToken&) { return ++finishes, Status(); };
    auto outcome = std::async(std::launch::async, [&] {
      const PublicationRequest request{.preconditions = {.context = {.token = token}},
                                       .reserve_capacity = true};
      return error_of(mount->publish_file(mount.root, "f", source_of({"half"}, wait, finish), request));
    });
    waiting.wait();
    if (destroy) {
      EXPECT_OK(mount->destroy());  // Returns only once the publication has let go.
    } else {
      token->cancel();
      // cancel() does not wait for the publication, so the usage below could otherwise be read
      // while it was still unwinding.
      outcome.wait();
    }
    // Only the root is left: one inode, one metadata unit and no bytes of the half-delivered file.
    // The source must also have been finished exactly once, although it was interrupted.
    const FileSystemUsage usage = mount.usage();
    EXPECT_EQ(usage.total_bytes + usage.retained_bytes, 0);
    EXPECT_EQ(usage.inodes, 1);
    EXPECT_EQ(usage.metadata_units, 1);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(outcome.get(), destroy ? "EBADF: filesystem destroyed" : cancelled_text);
  }
}

}  // namespace
}  // namespace vexa::vfs
