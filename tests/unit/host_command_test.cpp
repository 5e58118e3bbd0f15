// Work on the core one piece at a time, the refusals' boxes one at a time, and what the running
// host makes of the text another start hands over.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "host/ui/command.h"
#include "host/ui/command_queue.h"
#include "host/ui/warning_boxes.h"
#include "host/names.h"

namespace qv::host {
namespace {

// [SECTION] Command queue

// As the controller runs it: one piece per turn of its loop while more is queued.
void runQueued(CommandQueue& q) {
  // Work added while a piece runs is picked up too, since the queue is asked again after each
  // turn, so one call leaves nothing waiting.
  while (q.runNext()) {
  }
}

TEST(CommandQueue, RunsWorkInOrderEachToItsEndAndNoneInsideAnother) {
  CommandQueue q;
  std::vector<std::string> log;
  int depth = 0, deepest = 0;
  // `meanwhile` is what reaches the host while the work waits for the core.
  const auto work = [&](std::string name, std::function<void()> meanwhile = {}) {
    CommandQueue::Work w;
    // `name` and `meanwhile` are copied because the work runs after this helper has returned; the
    // log and the counters belong to the test and are shared by reference.
    w.run = [&, name, meanwhile] {
      // The depth goes up before the body and down after it, so a piece started inside another
      // would leave 2 in `deepest`.
      deepest = std::max(deepest, ++depth);
      log.push_back(name + " begins");
      if (meanwhile) meanwhile();
      log.push_back(name + " ends");
      --depth;
    };
    return w;
  };
  q.add(work("first", [&] {
    q.add(work("third"));
    // The third piece is already queued here, so false means that the queue refuses to start work
    // during a run, not that it is empty.
    EXPECT_FALSE(q.runNext()) << "ran inside the first";
    EXPECT_TRUE(q.running());
  }));
  q.add(work("second"));
  runQueued(q);
  EXPECT_EQ(log, (std::vector<std::string>{"first begins", "first ends", "second begins", "second ends",
                                           "third begins", "third ends"}));
  EXPECT_EQ(deepest, 1) << "one piece ran inside another";
  EXPECT_EQ(q.size(), 0u);
  EXPECT_FALSE(q.running());
}

TEST(CommandQueue, WorkWhoseSenderGaveUpWhileItWaitedIsDropped) {
  CommandQueue q;
  std::vector<std::string> asked, ran;
  bool secondWaits = true;
  const auto work = [&](std::string name, const bool* waits) {
    CommandQueue::Work w;
    // The flag is read through its pointer when the queue asks, so a change made after queuing
    // still counts; a null pointer stands for a sender who goes on waiting.
    w.wanted = [&asked, name, waits] {
      asked.push_back(name);
      return !waits || *waits;
    };
    w.run = [&ran, name] { ran.push_back(name); };
    return w;
  };
  CommandQueue::Work first = work("first", nullptr);
  // The second one's sender gives up while the first runs.
  first.run = [&] {
    ran.push_back("first");
    secondWaits = false;
  };
  q.add(std::move(first));
  q.add(work("second", &secondWaits));
  q.add(work("third", nullptr));
  EXPECT_TRUE(asked.empty()) << "asked before its turn";
  runQueued(q);
  // Dropping the second does not end the loop: the third is still asked and run.
  EXPECT_EQ(asked, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "third"}));
}

TEST(CommandQueue, WorkGivenUpBeforeItsTurnIsToldAndNeverRuns) {
  CommandQueue q;
  std::vector<std::string> log;
  const auto work = [&](std::string name) {
    CommandQueue::Work w;
    w.run = [&log, name] { log.push_back(name + " ran"); };
    w.abandoned = [&log, name] { log.push_back(name + " told"); };
    return w;
  };
  q.add(work("first"));
  q.add(work("second"));
  q.add(work("third"));
  EXPECT_TRUE(q.runNext());
  // The first has had its turn by now, so it gets no notice; the two still waiting are told in the
  // order they were added.
  q.abandon();
  EXPECT_EQ(q.size(), 0u);
  runQueued(q);
  EXPECT_EQ(log, (std::vector<std::string>{"first ran", "second told", "third told"}));
}

// [SECTION] Warning boxes

TEST(WarningBoxes, OneBoxAtATimeAndTheNextTellsTheLatestReason) {
  WarningBoxes boxes;
  EXPECT_FALSE(boxes.open());
  int owner = 0;
  boxes.add({"无法开始倒计时", &owner});
  const auto first = boxes.open();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text, "无法开始倒计时");
  EXPECT_EQ(first->owner, &owner);
  // Twelve refusals arrive while the first box is open. Each takes the place of the one waiting
  // before it, so closing the box brings up number 12 and numbers 1 to 11 are not shown.
  for (int i = 1; i <= 12; ++i) {
    boxes.add({"refusal " + std::to_string(i)});
    EXPECT_FALSE(boxes.open()) << "a box over the open one";
  }
  boxes.closed();
  const auto next = boxes.open();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->text, "refusal 12");
  EXPECT_EQ(next->owner, nullptr);
  boxes.closed();
  EXPECT_FALSE(boxes.open()) << "only the latest waited";
}

// [SECTION] Handed-over commands

TEST(HandedCommand, IsTheCommandOfTheTextOrWhyNot) {
  // A fixed now keeps the verdicts independent of the day the test runs: it lies in 2027, well
  // after the 2020 deadline below.
  constexpr int64_t kNow = 1'800'000'000'000;
  // "--for 25m" is 9 bytes long, so the padding brings the text to exactly kMaxCommandBytes; one
  // more space in a later case takes it over.
  const std::string fits = "--for 25m" + std::string(kMaxCommandBytes - 9, ' ');
  const CountdownCommand quarter{CommandKind::For, 25 * 60'000};
  const struct {
    const char* name;
    std::string text;
    std::optional<CountdownCommand> command;  // none: refused
    std::string why;                          // empty: the parser's own word
  } cases[] = {
      {"a length", "--for 25m", quarter, ""},
      {"at the size limit", fits, quarter, ""},
      {"over the size limit", fits + " ", std::nullopt, "命令过长（最多 1024 字节）"},
      {"a deadline that passed on the way", "--until \"2020-01-01 00:00\"", std::nullopt,
       "截止时间已经过去：2020-01-01 00:00"},
      {"unreadable", "--for soon", std::nullopt, ""},
      {"no command", "", std::nullopt, "不是倒计时命令"},
      {"another request", "--uninstall", std::nullopt, "不是倒计时命令"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<CountdownCommand> got = handedCommand(c.text, kNow);
    if (c.command) {
      ASSERT_TRUE(got) << got.error().message();
      EXPECT_EQ(*got, *c.command);
      continue;
    }
    ASSERT_FALSE(got);
    EXPECT_FALSE(got.error().message().empty()) << "refused without a word";
    if (!c.why.empty()) {
      EXPECT_EQ(got.error().message(), c.why);
    }
  }
}

}  // namespace
}  // namespace qv::host
