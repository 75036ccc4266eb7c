// The timed event queue: insertion order, timing modes, the dispatcher's requeue and free
// rules, deletions from inside handlers, the path editor's orders and the queue queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <random>
#include <vector>

#include "sim/SimulationUpdate.h"
#include "sim/PathEditorState.h"
#include "sim/EventQueue.h"
#include "state/Primitives.h"
#include "state/Records.h"
#include "tests/fakes/FakeSeam.h"
#include "tests/fakes/GameRecords.h"

namespace {

std::vector<int> ran;  // tags (SeavaneEvent.Unit) of the events handled, in order

uint8_t* payload(std::initializer_list<uint8_t> bytes) {
  uint8_t* p = static_cast<uint8_t*>(NewPtr(uint32_t(bytes.size())));
  std::copy(bytes.begin(), bytes.end(), p);
  return p;
}

SeavaneEvent* post(int tag, uint8_t mode = kEventNow, uint32_t time = 0,
                   uint8_t type = kEvFormationEdit, uint8_t* data = nullptr, Group* group = nullptr) {
  return PostSeavaneEvent(group, int8_t(tag), type, data, mode, time);
}

std::vector<int> queued_tags() {
  std::vector<int> tags;
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) tags.push_back(e->Unit);
  return tags;
}

int16_t record(SeavaneEvent* e, EventData) {
  ran.push_back(e->Unit);
  return 0;
}

class EventQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_queue();
    GameTime = 100000;
    EventBreakFlag = 0;
    InPathEditor = 0;
    CurrentLegPtr = nullptr;
    inSetUp = 0;
    ActGroupPtr = nullptr;
    fake_seam::reset();
    ran.clear();
    baseline = LiveBlockCount();
    SetSeavaneEventHandler(kEvFormationEdit, record);
  }
  void TearDown() override {
    for (int t = 0; t < 64; ++t) SetSeavaneEventHandler(uint8_t(t), nullptr);
    clear_queue();
    EventBreakFlag = 0;
  }
  static void clear_queue() { test_records::ClearGame(); }
  size_t baseline = 0;
};

TEST_F(EventQueue, EqualTimesRunNewestFirstButNeverDisplaceTheHead) {
  // Into an empty queue: the first becomes the head and keeps its place.
  post(1), post(2), post(3);
  EXPECT_EQ(queued_tags(), (std::vector<int>{1, 3, 2}));
  ProcessEvents();
  EXPECT_EQ(ran, (std::vector<int>{1, 3, 2}));

  // Behind an earlier head, three events of one time run newest first.
  ran.clear();
  post(9, kEventAbsolute, 99000);
  post(1), post(2), post(3);
  post(5, kEventAbsolute, 100001);
  post(4, kEventAbsolute, 99500);
  EXPECT_EQ(queued_tags(), (std::vector<int>{9, 4, 3, 2, 1, 5}));
  ProcessEvents();
  EXPECT_EQ(ran, (std::vector<int>{9, 4, 3, 2, 1}));
  EXPECT_EQ(queued_tags(), (std::vector<int>{5}));
  EXPECT_EQ(eventNum, -1);
}

TEST_F(EventQueue, TimingModesBecomeAbsoluteWhenQueued) {
  SeavaneEvent* c = post(3, kEventCountdown, 30);
  SeavaneEvent* a = post(2, kEventAbsolute, 100010);
  SeavaneEvent* n = post(1, kEventNow, 555);  // the time of a "now" event is ignored
  EXPECT_EQ(c->Time, 100030);
  EXPECT_EQ(a->Time, 100010);
  EXPECT_EQ(n->Time, 100000);
  for (SeavaneEvent* e : {c, a, n}) EXPECT_EQ(e->Flags, kEventAbsolute | kEvFormationEdit);
  EXPECT_EQ(queued_tags(), (std::vector<int>{1, 2, 3}));

  ProcessEvents();
  EXPECT_EQ(ran, (std::vector<int>{1}));
  GameTime = 100029;
  ProcessEvents();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  GameTime = 100030;
  ProcessEvents();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(SeavaneEventHead, nullptr);
  EXPECT_EQ(LiveBlockCount(), baseline);
}

std::vector<SeavaneEvent*> seen;
int16_t again_in_30(SeavaneEvent* e, EventData d) {
  seen.push_back(e);
  EXPECT_EQ(d.len, 3u);
  EXPECT_EQ(d.data[2], 7);
  if (seen.size() == 3) return 0;
  e->Flags = uint8_t((e->Flags & kEventTypeMask) | kEventCountdown);
  e->Time = 30;
  return 1;
}

TEST_F(EventQueue, NonzeroResultRequeuesWithTheStoredTimeAndMode) {
  seen.clear();
  SetSeavaneEventHandler(kEvFormationEdit, again_in_30);
  SeavaneEvent* e = post(1, kEventNow, 0, kEvFormationEdit, payload({5, 6, 7}));
  uint8_t* data = e->Data;
  ProcessEvents();
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_EQ(SeavaneEventHead, e);  // the same record, with the same payload
  EXPECT_EQ(e->Data, data);
  EXPECT_EQ(e->Time, 100030);
  EXPECT_EQ(e->Flags, kEventAbsolute | kEvFormationEdit);
  GameTime = 100029;
  ProcessEvents();
  EXPECT_EQ(seen.size(), 1u);
  GameTime = 100030;
  ProcessEvents();
  EXPECT_EQ(seen.size(), 2u);
  GameTime = 100060;
  ProcessEvents();
  EXPECT_EQ(seen, (std::vector<SeavaneEvent*>{e, e, e}));
  EXPECT_EQ(SeavaneEventHead, nullptr);  // result 0: freed with its payload
  EXPECT_EQ(LiveBlockCount(), baseline);
}

int runs_left = 0;
int16_t again_now(SeavaneEvent* e, EventData) {
  ran.push_back(e->Unit);
  e->Flags = uint8_t(e->Flags & kEventTypeMask);  // "now"
  return --runs_left > 0;
}

TEST_F(EventQueue, ResultRulesByType) {
  // A handler that asks again "now" runs again within the same event phase.
  runs_left = 3;
  SetSeavaneEventHandler(kEvFormationEdit, again_now);
  post(1);
  ProcessEvents();
  EXPECT_EQ(ran, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(SeavaneEventHead, nullptr);
  // A type whose result the dispatcher does not use is freed even when its handler says 1.
  ran.clear();
  runs_left = 5;
  SetSeavaneEventHandler(kEvAltSpeed, again_now);
  post(2, kEventNow, 0, kEvAltSpeed, payload({1, 2, 3, 4}));
  ProcessEvents();
  EXPECT_EQ(ran, (std::vector<int>{2}));
  EXPECT_EQ(SeavaneEventHead, nullptr);
  EXPECT_EQ(LiveBlockCount(), baseline);
  EXPECT_TRUE(SeavaneEventUsesResult(kEvAttack));
  EXPECT_TRUE(SeavaneEventUsesResult(kEvAirRefuel));
  EXPECT_FALSE(SeavaneEventUsesResult(kEvReload));
  EXPECT_FALSE(SeavaneEventUsesResult(40));
}

TEST_F(EventQueue, EveryTypeIsFreedWhenDueByTheBuiltInHandlers) {
  SetSeavaneEventHandler(kEvFormationEdit, nullptr);
  for (int type = 0; type < 64; ++type)
    post(type, kEventNow, 0, uint8_t(type), payload({0, 0, 0, 0, 0, 0}));
  post(99, kEventNow, 0, kEvAttack, nullptr);  // no payload at all
  post(98, kEventNow, 0, kEvNukeFree, payload({1}));  // shorter than any handler reads
  ProcessEvents();
  // The weather event alone comes back, ten to fourteen hours later, with the storms it made.
  ASSERT_NE(SeavaneEventHead, nullptr);
  EXPECT_EQ(SeavaneEventType(SeavaneEventHead), kEvWeather);
  EXPECT_GE(SeavaneEventHead->Time, GameTime + 36000);
  EXPECT_EQ(SeavaneEventHead->Next, nullptr);
  free_SeavaneEvent(&SeavaneEventHead, SeavaneEventHead);
  test_records::ClearGame();
  EXPECT_EQ(LiveBlockCount(), baseline);
}

int16_t post_two_now(SeavaneEvent* e, EventData) {
  ran.push_back(e->Unit);
  if (e->Unit == 1) {
    post(10);
    post(11);
  }
  return 0;
}

TEST_F(EventQueue, EventsPostedNowFromAHandlerRunNextInTheSamePhase) {
  SetSeavaneEventHandler(kEvFormationEdit, post_two_now);
  post(1);
  post(2, kEventAbsolute, 100000);  // behind the head
  post(3, kEventAbsolute, 100005);
  ProcessEvents();
  EXPECT_EQ(ran, (std::vector<int>{1, 11, 10, 2}));
  EXPECT_EQ(queued_tags(), (std::vector<int>{3}));
}

int16_t post_earlier(SeavaneEvent* e, EventData) {
  ran.push_back(e->Unit);
  if (e->Unit == 1) post(20, kEventAbsolute, uint32_t(GameTime - 50));  // due before the head
  e->Flags = uint8_t((e->Flags & kEventTypeMask) | kEventCountdown);
  e->Time = 10;
  return e->Unit == 1;
}

TEST_F(EventQueue, AHandlerQueueingBeforeItsOwnEventKeepsTheQueueIntact) {
  SetSeavaneEventHandler(kEvFormationEdit, post_earlier);
  SeavaneEvent* first = post(1);
  post(2, kEventAbsolute, 100000);
  ProcessEvents();
  // The running event was unlinked where it stood (second) and requeued ten seconds on.
  EXPECT_EQ(ran, (std::vector<int>{1, 20, 2}));
  ASSERT_EQ(queued_tags(), (std::vector<int>{1}));
  EXPECT_EQ(SeavaneEventHead, first);
  EXPECT_EQ(first->Time, 100010);
  EXPECT_EQ(first->Next, nullptr);
}

// Moves its own event (still queued) later, then posts one due in between.
int16_t later_then_post(SeavaneEvent* e, EventData) {
  ran.push_back(e->Unit);
  if (e->Unit != 1) return 0;
  e->Time = GameTime + 50;
  post(6, kEventAbsolute, uint32_t(GameTime + 35));
  return 0;
}

TEST_F(EventQueue, InsertionsFollowTheWalkFromTheHeadAfterAHandlerMovedItsOwnEvent) {
  SetSeavaneEventHandler(kEvFormationEdit, later_then_post);
  post(1);
  post(3, kEventAbsolute, 100020);
  post(4, kEventAbsolute, 100040);
  post(5, kEventAbsolute, 100030);  // found behind 3, the place later insertions start from
  post(8, kEventAbsolute, 100030);  // an equal time goes in front of 5
  ASSERT_EQ(queued_tags(), (std::vector<int>{1, 3, 8, 5, 4}));
  ProcessEvents();
  // The walk met the moved head first and put 6 in front of it, ahead of earlier events.
  EXPECT_EQ(ran, (std::vector<int>{1}));
  EXPECT_EQ(queued_tags(), (std::vector<int>{6, 3, 8, 5, 4}));
  // Due after 3, 8 and 5 but before 6, the head: the walk stops at once.
  post(7, kEventAbsolute, 100032);
  EXPECT_EQ(queued_tags(), (std::vector<int>{7, 6, 3, 8, 5, 4}));
  // Due after all of them: last; then equal to the last, in front of it.
  post(9, kEventAbsolute, 100045);
  post(10, kEventAbsolute, 100045);
  EXPECT_EQ(queued_tags(), (std::vector<int>{7, 6, 3, 8, 5, 4, 10, 9}));
  // Earlier than the places found so far: from the head again.
  post(11, kEventAbsolute, 100010);
  EXPECT_EQ(queued_tags(), (std::vector<int>{11, 7, 6, 3, 8, 5, 4, 10, 9}));
}

uint32_t payload_sum = 0;
int16_t delete_self(SeavaneEvent* e, EventData d) {
  ran.push_back(e->Unit);
  EXPECT_TRUE(RemoveSeavaneEvent(e));
  EXPECT_FALSE(RemoveSeavaneEvent(e));  // no longer queued
  // The payload stays readable until the handler returns.
  for (uint32_t i = 0; i < d.len; ++i) payload_sum += d.data[i];
  e->Flags = uint8_t(e->Flags & kEventTypeMask);
  return 1;  // ignored: the event was removed
}

int16_t delete_owner_effects(SeavaneEvent* e, EventData d) {
  ran.push_back(e->Unit);
  del_Group_effects(e->Group, 255);
  for (uint32_t i = 0; i < d.len; ++i) payload_sum += d.data[i];
  return 1;
}

TEST_F(EventQueue, DeletingTheRunningEventFromItsHandlerIsDeferred) {
  payload_sum = 0;
  SetSeavaneEventHandler(kEvFormationEdit, delete_self);
  post(1, kEventNow, 0, kEvFormationEdit, payload({1, 2, 3}));
  post(2, kEventAbsolute, 100000);
  ProcessEvents();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(payload_sum, 6u + 0u);
  EXPECT_EQ(SeavaneEventHead, nullptr);
  EXPECT_EQ(LiveBlockCount(), baseline);

  // The same through the owner's deletion helper: its other events go at once, the running
  // one (and its payload) when its handler returns.
  ran.clear();
  payload_sum = 0;
  Group* g = test_records::MakeGroup('S', 0x1000000);
  Group* other = test_records::MakeGroup('S', 0x1000000);
  SetSeavaneEventHandler(kEvFormationEdit, delete_owner_effects);
  size_t with_groups = LiveBlockCount();
  post(1, kEventNow, 0, kEvFormationEdit, payload({4, 5}), g);
  post(2, kEventAbsolute, 100000, kEvFormationEdit, payload({9}), g);
  post(3, kEventAbsolute, 100000, kEvFormationEdit, nullptr, other);
  post(4, kEventAbsolute, 100300, kEvAirRefuel, payload({1}), g);
  ProcessEvents();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_EQ(payload_sum, 9u);
  EXPECT_EQ(SeavaneEventHead, nullptr);
  EXPECT_EQ(LiveBlockCount(), with_groups);
  free_Group(g);
  free_Group(other);
}

int16_t replace_own_payload(SeavaneEvent* e, EventData d) {
  ran.push_back(e->Unit);
  if (ran.size() > 1) return 0;
  set_SeavaneEvent_data(e, payload({8, 8, 8, 8}));
  for (uint32_t i = 0; i < d.len; ++i) payload_sum += d.data[i];  // the old block is still there
  e->Flags = uint8_t((e->Flags & kEventTypeMask) | kEventCountdown);
  e->Time = 5;
  return 1;
}

TEST_F(EventQueue, APayloadReplacedByItsHandlerIsFreedAfterTheHandler) {
  payload_sum = 0;
  SetSeavaneEventHandler(kEvFormationEdit, replace_own_payload);
  SeavaneEvent* e = post(1, kEventNow, 0, kEvFormationEdit, payload({1, 2, 3}));
  ProcessEvents();
  EXPECT_EQ(payload_sum, 6u);
  ASSERT_EQ(SeavaneEventHead, e);
  EXPECT_EQ(SeavaneEventData(e).len, 4u);
  EXPECT_EQ(LiveBlockCount(), baseline + 2);  // the event and its new payload
  GameTime += 5;
  ProcessEvents();
  EXPECT_EQ(SeavaneEventHead, nullptr);
  EXPECT_EQ(LiveBlockCount(), baseline);
  // Outside a handler a replaced payload goes at once.
  SeavaneEvent* f = alloc_SeavaneEvent(nullptr);
  set_SeavaneEvent_data(f, payload({1}));
  set_SeavaneEvent_data(f, nullptr);
  EXPECT_EQ(LiveBlockCount(), baseline + 1);
  del_SeavaneEvent_list(f);
}

int16_t break_and_requeue(SeavaneEvent* e, EventData) {
  ran.push_back(e->Unit);
  EventBreakFlag = 1;
  e->Flags = uint8_t((e->Flags & kEventTypeMask) | kEventCountdown);
  e->Time = 30;
  return 1;
}

TEST_F(EventQueue, BreakFlagAndLostFrameStopThePhase) {
  SetSeavaneEventHandler(kEvFormationEdit, break_and_requeue);
  post(1);
  post(2, kEventAbsolute, 100000);
  ProcessEvents();
  EXPECT_EQ(ran, (std::vector<int>{1}));
  EXPECT_EQ(queued_tags(), (std::vector<int>{2, 1}));  // its own event requeued, then stop
  EXPECT_EQ(SeavaneEventHead->Next->Time, 100030);

  EventBreakFlag = 0;
  ran.clear();
  SetSeavaneEventHandler(kEvFormationEdit, record);
  fake_seam::frame_exists = false;
  post(3, kEventAbsolute, 100000);
  ProcessEvents();  // the frame is gone: one event, then stop
  EXPECT_EQ(ran.size(), 1u);
  fake_seam::frame_exists = true;
  ProcessEvents();
  EXPECT_EQ(ran.size(), 2u);
}

TEST_F(EventQueue, SpeedOrderOfTheActiveGroupRedrawsTheMiniReport) {
  Group* g = test_records::MakeGroup('S', 0x1000000);
  Group* other = test_records::MakeGroup('S', 0x1000000);
  ActGroupPtr = g;
  post(1, kEventNow, 0, kEvAltSpeed, payload({0, 0, 0, 0}), other);
  ProcessEvents();
  EXPECT_TRUE(fake_seam::calls.empty());
  post(2, kEventNow, 0, kEvAltSpeed, payload({0, 0, 0, 0}), g);
  ProcessEvents();
  EXPECT_EQ(fake_seam::calls, (std::vector<std::string>{"InvalidateMiniReport"}));
  ActGroupPtr = nullptr;
  free_Group(g);
  free_Group(other);
}

TEST_F(EventQueue, PathEditorTakesOrdersOnTheMarkedPoint) {
  PathEditRec point;
  InPathEditor = 1;
  CurrentLegPtr = &point;
  SeavaneEvent* a = post(1, kEventCountdown, 30);
  SeavaneEvent* b = post(2, kEventNow);
  EXPECT_EQ(SeavaneEventHead, nullptr);  // not queued
  EXPECT_EQ(point.count, 2);
  ASSERT_EQ(point.events, a);
  EXPECT_EQ(a->Next, b);
  EXPECT_EQ(a->Time, 30);  // still a countdown: it counts from the arrival at the point
  EXPECT_EQ(a->Flags, kEventCountdown | kEvFormationEdit);
  del_SeavaneEvent_list(point.events);

  // With no marked point the order cannot be kept: it is freed with its payload.
  size_t before = LiveBlockCount();
  CurrentLegPtr = nullptr;
  EXPECT_EQ(post(3, kEventNow, 0, kEvFormationEdit, payload({1, 2})), nullptr);
  EXPECT_EQ(SeavaneEventHead, nullptr);
  EXPECT_EQ(LiveBlockCount(), before);
  InPathEditor = 0;
}

TEST_F(EventQueue, Queries) {
  Group* g = test_records::MakeGroup('S', 0x1000000);
  Group* h = test_records::MakeGroup('S', 0x1000000);
  SeavaneEvent* only = post(1, kEventNow, 0, kEvAttack, payload({1}), g);
  post(2, kEventNow, 0, kEvAttack, payload({2}), h);
  EXPECT_EQ(HaveOrders(g, nullptr, kEvAttack), only->Data);
  EXPECT_EQ(HaveOrders(g, only, kEvAttack), nullptr);  // skip the only match
  EXPECT_EQ(HaveOrders(g, nullptr, kEvAltSpeed), nullptr);
  EXPECT_EQ(FindOrder(h, nullptr, kEvAttack)->Unit, 2);
  EXPECT_EQ(Is_Refuel_Event_Already_Set(g), 0);
  post(3, kEventAbsolute, 200000, kEvAirRefuel, nullptr, g);
  EXPECT_EQ(Is_Refuel_Event_Already_Set(g), 1);
  EXPECT_EQ(Is_Refuel_Event_Already_Set(h), 0);
  EXPECT_EQ(FindSeavaneEventBySerial(only->Serial), only);

  EXPECT_FALSE(HavePathOrders(g, kEvAttack));
  PathRec* p1 = alloc_PathRec(&g->Path);
  PathRec* p2 = alloc_PathRec(&g->Path);
  (void)p1;
  SeavaneEvent* leg = alloc_SeavaneEvent(p2);
  leg->Flags = kEventCountdown | kEvSensorSet;
  EXPECT_TRUE(HavePathOrders(g, kEvSensorSet));
  EXPECT_FALSE(HavePathOrders(g, kEvAttack));
  EXPECT_FALSE(HavePathOrders(h, kEvSensorSet));
  EXPECT_FALSE(HavePathOrders(nullptr, kEvSensorSet));
  free_Group(g);
  free_Group(h);
}

TEST_F(EventQueue, ClearIntermittentEventsBySensorAndScope) {
  Group* g = test_records::MakeGroup('S', 0x1000000);
  Unit* u = nullptr;
  for (int k = 0; k <= 4; ++k) u = test_records::MakeUnit(g, 'S');
  ASSERT_EQ(u->Number, 4);
  auto setting = [](uint8_t scope, uint8_t air, uint8_t surf, uint8_t sonar) {
    return payload({scope, air, surf, sonar, 10, 0, 60, 0, 0, 0});
  };
  post(1, kEventAbsolute, 100100, kEvIntermittent, setting(0, 1, 0, 0), g);     // group, air
  post(2, kEventAbsolute, 100100, kEvIntermittent, setting(0, 0, 0, 4), g);     // group, sonar
  post(4, kEventAbsolute, 100100, kEvIntermittent, setting(1, 2, 0, 0), g);     // unit 4, air
  post(5, kEventAbsolute, 100100, kEvIntermittent, setting(1, 2, 0, 0), g);     // unit 5, air
  post(6, kEventAbsolute, 100100, kEvIntermittent, payload({0, 1}), g);         // too short
  post(7, kEventAbsolute, 100100, kEvAttack, setting(0, 1, 1, 1), g);           // another type
  ClearIntermittentEvents(g, nullptr, 1, 0, 0, 15);  // group-wide air radar cycling
  EXPECT_EQ(queued_tags(), (std::vector<int>{7, 6, 5, 4, 2}));
  ClearIntermittentEvents(g, u, 1, 1, 1, 1);  // unit 4, ring 1 only: its mask is ring 2
  EXPECT_EQ(queued_tags(), (std::vector<int>{7, 6, 5, 4, 2}));
  ClearIntermittentEvents(g, u, 1, 0, 0, 15);
  EXPECT_EQ(queued_tags(), (std::vector<int>{7, 6, 5, 2}));
  ClearIntermittentEvents(g, nullptr, 0, 1, 0, 15);  // no surface radar cycling anywhere
  EXPECT_EQ(queued_tags(), (std::vector<int>{7, 6, 5, 2}));
  ClearIntermittentEvents(g, nullptr, 1, 1, 1, 15);
  EXPECT_EQ(queued_tags(), (std::vector<int>{7, 6, 5}));
}

TEST(EventPayload, ReadsAndWritesStayInsideTheBlock) {
  uint8_t* p = payload({0x01, 0x02, 0x03, 0x04, 0xFF});
  SeavaneEvent* e = alloc_SeavaneEvent(nullptr);
  set_SeavaneEvent_data(e, p);
  EventData d = SeavaneEventData(e);
  EXPECT_EQ(d.len, 5u);
  uint8_t b = 0;
  int8_t c = 0;
  uint16_t w = 0;
  int16_t s = 0;
  uint32_t l = 0;
  int32_t i = 0;
  EXPECT_TRUE(data_u8(d, 4, &b));
  EXPECT_EQ(b, 0xFF);
  EXPECT_TRUE(data_i8(d, 4, &c));
  EXPECT_EQ(c, -1);
  EXPECT_FALSE(data_u8(d, 5, &b));
  EXPECT_TRUE(data_u16(d, 3, &w));
  EXPECT_EQ(w, 0xFF04);
  EXPECT_TRUE(data_i16(d, 3, &s));
  EXPECT_EQ(s, int16_t(0xFF04));
  EXPECT_FALSE(data_u16(d, 4, &w));
  EXPECT_TRUE(data_u32(d, 0, &l));
  EXPECT_EQ(l, 0x04030201u);
  EXPECT_TRUE(data_i32(d, 1, &i));
  EXPECT_EQ(i, int32_t(0xFF040302u));
  EXPECT_FALSE(data_i32(d, 2, &i));
  EXPECT_FALSE(data_u32(d, 0xFFFFFFFEu, &l));  // no wrap of offset + size
  EXPECT_TRUE(put_u16(d, 0, 0xBEEF));
  EXPECT_EQ(p[0], 0xEF);
  EXPECT_EQ(p[1], 0xBE);
  EXPECT_FALSE(put_u32(d, 2, 0));
  EXPECT_EQ(p[2], 0x03);  // a refused write changes nothing
  EXPECT_TRUE(put_u8(d, 4, 7));
  EXPECT_FALSE(put_u8(d, 5, 7));
  // Counts from a payload are bounded by the block: 1 + 22 n.
  uint8_t* list = static_cast<uint8_t*>(NewPtr(1 + 22 * 3 + 10));
  EventData ld{list, 1 + 22 * 3 + 10};
  EXPECT_EQ(data_entries(ld, 1, 22, 200), 3u);
  EXPECT_EQ(data_entries(ld, 1, 22, 2), 2u);
  EXPECT_EQ(data_entries(ld, 100, 22, 5), 0u);
  EXPECT_EQ(data_entries(ld, 1, 0, 5), 0u);
  DisposPtr(list);
  EventData none = SeavaneEventData(nullptr);
  EXPECT_FALSE(data_u8(none, 0, &b));
  EXPECT_EQ(data_entries(none, 0, 1, 1), 0u);
  del_SeavaneEvent_list(e);
}

// --- Randomised run ---------------------------------------------------------------------------

std::mt19937* rng = nullptr;
std::map<SeavaneEvent*, uint32_t> model;  // queued events and the tag stored in their payload
int handled = 0;

uint32_t pick(uint32_t n) { return n == 0 ? 0 : (*rng)() % n; }

void random_post() {
  static uint32_t next_tag = 1;
  uint32_t tag = next_tag++;
  uint8_t* data = static_cast<uint8_t*>(NewPtr(4));
  for (int k = 0; k < 4; ++k) data[k] = uint8_t(tag >> (8 * k));
  uint8_t type = pick(3) ? kEvFormationEdit : kEvAltSpeed;
  uint8_t modes[] = {kEventNow, kEventAbsolute, kEventCountdown};
  uint8_t mode = modes[pick(3)];
  uint32_t time = mode == kEventAbsolute ? uint32_t(GameTime - 40 + int32_t(pick(120))) : pick(60);
  SeavaneEvent* e = PostSeavaneEvent(nullptr, int8_t(tag & 0x7F), type, data, mode, time);
  model[e] = tag;
}

void random_remove(SeavaneEvent* self) {
  if (model.empty()) return;
  auto it = model.begin();
  std::advance(it, pick(uint32_t(model.size())));
  SeavaneEvent* victim = it->first;
  EXPECT_TRUE(RemoveSeavaneEvent(victim));
  model.erase(it);
  (void)self;
}

int16_t random_handler(SeavaneEvent* e, EventData d) {
  ++handled;
  EXPECT_TRUE(model.count(e)) << "handled an event that is not queued";
  EXPECT_LE(e->Time, GameTime);
  uint32_t tag = 0;
  EXPECT_TRUE(data_u32(d, 0, &tag));
  EXPECT_EQ(tag, model[e]);
  if (pick(3) == 0) random_post();  // fewer than one post a handler: the phase ends
  bool removed_self = false;
  if (pick(4) == 0) {
    for (uint32_t n = pick(3); n > 0 && !model.empty(); --n) random_remove(e);
    removed_self = !model.count(e);
  }
  if (!removed_self && pick(5) == 0) {
    EXPECT_TRUE(RemoveSeavaneEvent(e));
    model.erase(e);
    removed_self = true;
  }
  // The payload is still intact after any deletion.
  uint32_t again = 0;
  EXPECT_TRUE(data_u32(d, 0, &again));
  EXPECT_EQ(again, tag);
  bool requeue = pick(2) == 0;
  if (requeue) {
    e->Flags = uint8_t((e->Flags & kEventTypeMask) | (pick(2) ? kEventCountdown : kEventAbsolute));
    e->Time = (e->Flags & kEventCountdown) ? int32_t(1 + pick(50)) : GameTime + 1 + int32_t(pick(50));
  }
  bool stays = requeue && !removed_self && SeavaneEventUsesResult(SeavaneEventType(e));
  if (!stays) model.erase(e);
  return requeue ? 1 : 0;
}

void check_queue() {
  std::map<SeavaneEvent*, uint32_t> seen_now;
  int32_t last = INT32_MIN;
  size_t steps = 0;
  for (SeavaneEvent* e = SeavaneEventHead; e; e = e->Next) {
    ASSERT_LE(++steps, model.size()) << "more events queued than posted (a cycle or a double)";
    EXPECT_GE(e->Time, last) << "queue out of order";
    EXPECT_EQ(e->Flags & kEventModeMask, kEventAbsolute);
    last = e->Time;
    uint32_t tag = 0;
    EXPECT_TRUE(data_u32(SeavaneEventData(e), 0, &tag));
    seen_now[e] = tag;
  }
  EXPECT_EQ(seen_now, model) << "events lost or doubled";
}

TEST_F(EventQueue, RandomisedPostDeleteDispatchKeepsTheQueueSound) {
  std::mt19937 gen(20261218);
  rng = &gen;
  model.clear();
  handled = 0;
  SetSeavaneEventHandler(kEvFormationEdit, random_handler);
  SetSeavaneEventHandler(kEvAltSpeed, random_handler);
  for (int step = 0; step < 4000; ++step) {
    switch (pick(6)) {
      case 0: case 1: random_post(); break;
      case 2: random_remove(nullptr); break;
      case 3: GameTime += int32_t(pick(20)); [[fallthrough]];
      default: ProcessEvents(); break;
    }
    check_queue();
    if (HasFatalFailure()) break;
  }
  EXPECT_GT(handled, 1000);
  clear_queue();
  model.clear();
  EXPECT_EQ(LiveBlockCount(), baseline);
  rng = nullptr;
}

}  // namespace
