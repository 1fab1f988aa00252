/*
 * Keeps a file system in memory behind the host calls, so that a test can script errors, short
 * transfers, sudden changes and hangs at a chosen call. Paths map to shared nodes, and an open
 * handle holds its node directly, so it stays on the same file after a rename or removal. A
 * scripted call takes the mutex and passes Enter, which counts it and applies the matching rules;
 * it acts on the nodes when no error came of that, and ends in Leave, which unlocks and runs the
 * changes due afterwards. Changes to nodes advance a private clock.
 */
#include "support/fake_host.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "host/host_error.h"

namespace faprobe::test {

// One entry's contents and state, apart from its name. The path table and the open handles share
// it, so it lives until the last of them lets go. lockedBy -1 and otherHolder 0 mean that nobody
// holds the lock.
struct FakeHost::Node {
  FileKind kind = FileKind::kRegular;
  std::vector<uint8_t> bytes;
  bool readable = true;
  bool writable = true;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  uint64_t inode = 0;
  bool hasReader = false;   // a FIFO that a program reads
  int lockedBy = -1;        // the handle that holds the board's lock on it
  int64_t otherHolder = 0;  // the process of another run that holds it
};

// What a handle stands for. The path is the one it was opened by and does not follow a rename;
// rules are matched against it, while contents and status come from the node.
struct FakeHost::Open {
  std::string path;
  std::shared_ptr<Node> node;
  bool read = false;
  bool write = false;
  int64_t position = 0;    // of an output's writes
  bool abandoned = false;  // an output given up after a signal
};

// Passes over `skip` matching calls, then acts on the next `count`. `error` belongs to kFail,
// `moved` to kInterrupt, `change` to kBefore and kAfter. A rule whose count has reached 0 stays in
// the list without effect.
struct FakeHost::Rule {
  enum class Kind : uint8_t { kFail, kInterrupt, kBefore, kAfter, kHang };
  Kind kind = Kind::kFail;
  HostCall call = HostCall::kOpenFile;
  std::string path;
  int skip = 0;
  int count = 1;
  int error = 0;
  std::size_t moved = 0;
  std::function<void(FakeHost&)> change;
};

namespace {

std::string ParentOf(const std::string& path) {
  // "/a/b" gives "/a", while "/a" and a name without a slash give "/". The root is thus its own
  // parent, so Make must test for it or recurse without end.
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Joined(const std::string& directory, const std::string& name) {
  // The root already ends in a slash, and "//x" would be another key in nodes_ than "/x".
  return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

}  // namespace

FakeHost::FakeHost() { Make("/", true); }

FakeHost::~FakeHost() = default;

// Expects mutex_ to be held. Paths are compared as plain strings and no link is followed; null
// means that there is no such entry.
std::shared_ptr<FakeHost::Node> FakeHost::Find(const std::string& path) const {
  const auto found = nodes_.find(path);
  return found == nodes_.end() ? nullptr : found->second;
}

// Makes the entry and the directories it lies in, each change a second
// after the one before it (long before the real clock's now, so that every
// listing is trusted at once).
std::shared_ptr<FakeHost::Node> FakeHost::Make(const std::string& path, bool directory) {
  if (path != "/" && Find(ParentOf(path)) == nullptr) Make(ParentOf(path), true);
  std::shared_ptr<Node>& node = nodes_[path];
  // An existing entry keeps its node, and with it the identity, bytes and access flags; its kind
  // and times are set anew below. A new entry also changes its parent: the directory gets the
  // clock plus one second, the entry plus two.
  if (node == nullptr) {
    node = std::make_shared<Node>();
    node->inode = nextIdentity_++;
    if (path != "/") {
      const std::shared_ptr<Node> parent = Find(ParentOf(path));
      clockNs_ += 1'000'000'000;
      parent->modifiedNs = parent->changedNs = clockNs_;
    }
  }
  node->kind = directory ? FileKind::kDirectory : FileKind::kRegular;
  clockNs_ += 1'000'000'000;
  node->modifiedNs = node->changedNs = clockNs_;
  return node;
}

void FakeHost::AddFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::lock_guard lock(mutex_);
  Make(path, false)->bytes = bytes;
}

void FakeHost::AddDirectory(const std::string& path) {
  const std::lock_guard lock(mutex_);
  Make(path, true);
}

void FakeHost::AddLink(const std::string& path) {
  const std::lock_guard lock(mutex_);
  // Make leaves a regular file, so the kind is set after it. The link has no target: Stat reports
  // it as missing except for kStatusOfLink.
  Make(path, false)->kind = FileKind::kLink;
}

std::vector<uint8_t> FakeHost::Bytes(const std::string& path) const {
  const std::lock_guard lock(mutex_);
  const std::shared_ptr<Node> node = Find(path);
  return node == nullptr ? std::vector<uint8_t>{} : node->bytes;
}

bool FakeHost::Exists(const std::string& path) const {
  const std::lock_guard lock(mutex_);
  return Find(path) != nullptr;
}

// The file must exist. It is never lengthened: cutting a 4-byte file to 10 leaves 4 bytes, though
// its times still move.
void FakeHost::Cut(const std::string& path, std::size_t length) {
  const std::lock_guard lock(mutex_);
  const std::shared_ptr<Node> node = Find(path);
  node->bytes.resize(std::min(length, node->bytes.size()));
  clockNs_ += 1'000'000'000;
  node->modifiedNs = node->changedNs = clockNs_;
}

// The file must exist. Writing past its end lengthens it, with zeros in the gap: 2 bytes at offset
// 4 of a 3-byte file make it 6 long, byte 3 being zero.
void FakeHost::Poke(const std::string& path, std::size_t offset,
                    const std::vector<uint8_t>& bytes) {
  const std::lock_guard lock(mutex_);
  const std::shared_ptr<Node> node = Find(path);
  if (node->bytes.size() < offset + bytes.size()) node->bytes.resize(offset + bytes.size());
  std::copy(bytes.begin(), bytes.end(), node->bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  clockNs_ += 1'000'000'000;
  node->modifiedNs = node->changedNs = clockNs_;
}

// The flag is looked at when a file is opened, so a handle that is already open for reading goes
// on reading. The path must exist.
void FakeHost::RefuseReading(const std::string& path) {
  const std::lock_guard lock(mutex_);
  Find(path)->readable = false;
}

void FakeHost::RefuseWriting(const std::string& path) {
  const std::lock_guard lock(mutex_);
  Find(path)->writable = false;
}

void FakeHost::AddFifo(const std::string& path, bool read) {
  const std::lock_guard lock(mutex_);
  const std::shared_ptr<Node> node = Make(path, false);
  node->kind = FileKind::kFifo;
  node->hasReader = read;
}

void FakeHost::GiveUpOutputs() {
  const std::lock_guard lock(mutex_);
  outputsGivenUp_ = true;
}

// A holder other than 0 makes TryBoardLock answer false whatever the handle, and 0 lets the lock
// go again.
void FakeHost::HoldBoardLock(const std::string& path, int64_t holder) {
  const std::lock_guard lock(mutex_);
  Find(path)->otherHolder = holder;
}

void FakeHost::AddRule(Rule rule) {
  const std::lock_guard lock(mutex_);
  // Rules act in the order they were added. They are held by pointer so that Enter's copy of the
  // list shares its counters with this one.
  rules_.push_back(std::make_shared<Rule>(std::move(rule)));
}

namespace {

// A rule of `kind` for the calls `call` of `path` (every path when empty),
// passing over the first `skip` of them.
FakeHost::Rule RuleOf(FakeHost::Rule::Kind kind, HostCall call, const std::string& path, int skip) {
  FakeHost::Rule rule;
  rule.kind = kind;
  rule.call = call;
  rule.path = path;
  rule.skip = skip;
  return rule;
}

}  // namespace

// With count 2 and skip 1, the first matching call passes, the second and third fail, and the
// fourth passes again.
void FakeHost::Fail(HostCall call, const std::string& path, int error, int count, int skip) {
  Rule rule = RuleOf(Rule::Kind::kFail, call, path, skip);
  rule.error = error;
  rule.count = count;
  AddRule(std::move(rule));
}

// Caps the bytes that ReadAt, WriteSome or WriteAt moves; the call still succeeds, with the
// smaller count. The other calls take no notice of the cap.
void FakeHost::Interrupt(HostCall call, const std::string& path, std::size_t moved, int count,
                         int skip) {
  Rule rule = RuleOf(Rule::Kind::kInterrupt, call, path, skip);
  rule.moved = moved;
  rule.count = count;
  AddRule(std::move(rule));
}

// `change` runs once, after the call is counted and before it acts on the file. The mutex is
// released meanwhile, so `change` may call this host itself.
void FakeHost::Before(HostCall call, const std::string& path, std::function<void(FakeHost&)> change,
                      int skip) {
  Rule rule = RuleOf(Rule::Kind::kBefore, call, path, skip);
  rule.change = std::move(change);
  AddRule(std::move(rule));
}

// `change` runs once, when the result is settled but not yet returned, so the caller may get an
// answer that is already out of date.
void FakeHost::After(HostCall call, const std::string& path, std::function<void(FakeHost&)> change,
                     int skip) {
  Rule rule = RuleOf(Rule::Kind::kAfter, call, path, skip);
  rule.change = std::move(change);
  AddRule(std::move(rule));
}

void FakeHost::Hang(HostCall call, const std::string& path, int skip) {
  AddRule(RuleOf(Rule::Kind::kHang, call, path, skip));
}

// False means that no call was hanging within the time. The condition is tested at the start too,
// so a hang that began earlier counts.
bool FakeHost::WaitUntilHung(int seconds) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return hung_; });
}

// Has to come after the hang has begun, since a call that starts to hang clears released_. Waiting
// with WaitUntilHung first gives that order.
void FakeHost::Release() {
  const std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

// Failed calls are in the figure too, as Enter counts before it looks at the rules. RenameOver is
// counted under its destination.
int FakeHost::Calls(HostCall call, const std::string& path) const {
  const std::lock_guard lock(mutex_);
  int count = 0;
  for (const auto& [key, calls] : calls_) {
    if (key.first == call && (path.empty() || key.second == path)) count += calls;
  }
  return count;
}

int FakeHost::OpenHandles() const {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(open_.size());
}

// Called and left with the lock held, but a kBefore or kHang rule lets go of it in between.
// Callers therefore look up nodes and handles again afterwards and use no pointer from before.
FakeHost::Verdict FakeHost::Enter(HostCall call, const std::string& path,
                                  std::unique_lock<std::mutex>& lock) {
  ++calls_[{call, path}];
  Verdict verdict;
  // Copied because a change may add rules while the lock is released, which could move the list
  // under the loop. A rule added that way takes effect from the next call.
  const std::vector<std::shared_ptr<Rule>> rules = rules_;
  for (const std::shared_ptr<Rule>& rule : rules) {
    if (rule->call != call || (!rule->path.empty() && rule->path != path) || rule->count <= 0) {
      continue;
    }
    if (rule->skip > 0) {
      --rule->skip;
      continue;
    }
    // Counted down before the rule acts, so that a change which makes the same call does not set
    // off its own rule again.
    --rule->count;
    switch (rule->kind) {
      case Rule::Kind::kFail:
        // The first error wins, but later rules are still counted down and carried out.
        if (verdict.error == 0) verdict.error = rule->error;
        break;
      case Rule::Kind::kInterrupt:
        verdict.moveAtMost = std::min(verdict.moveAtMost, rule->moved);
        break;
      case Rule::Kind::kBefore:
        lock.unlock();
        rule->change(*this);
        lock.lock();
        break;
      case Rule::Kind::kAfter:
        verdict.after.push_back(rule->change);
        break;
      case Rule::Kind::kHang:
        // Wakes WaitUntilHung, then sleeps in wait, which frees the mutex so that other threads
        // can use the host until Release. released_ is cleared first, or an earlier Release would
        // end this hang at once.
        hung_ = true;
        released_ = false;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        hung_ = false;
        break;
    }
  }
  return verdict;
}

// The changes may call the host, and the mutex is not recursive, so it is released before they
// run. They run after a failed call as well.
void FakeHost::Leave(Verdict& verdict, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  for (const std::function<void(FakeHost&)>& change : verdict.after) change(*this);
}

HostResult<FileHandle> FakeHost::OpenNode(const std::string& path, std::shared_ptr<Node> node,
                                          bool read, bool write) {
  // Expects mutex_ to be held and checks no access rights; that is left to the callers. Handle
  // numbers count up, so a closed one is not given to another file.
  const int fd = nextHandle_++;
  open_[fd] = std::make_shared<Open>(Open{path, std::move(node), read, write});
  return Handle(fd);
}

// Null for a handle that is closed or unknown. The pointer is good only while the lock is held,
// since Close erases the entry.
const FakeHost::Open* FakeHost::OpenOf(const FileHandle& file) const {
  const auto found = open_.find(file.get());
  return found == open_.end() ? nullptr : found->second.get();
}

FakeHost::Open* FakeHost::OpenOf(const FileHandle& file) {
  const auto found = open_.find(file.get());
  return found == open_.end() ? nullptr : found->second.get();
}

// A number that is not open is passed over. Closing also gives up the board's lock when this
// handle holds it. It takes mutex_ itself, so it must not be called with the mutex held.
void FakeHost::Close(int fd) {
  const std::lock_guard lock(mutex_);
  const auto found = open_.find(fd);
  if (found == open_.end()) return;
  if (found->second->node->lockedBy == fd) found->second->node->lockedBy = -1;
  open_.erase(found);
}

// The common course of several handle calls: `act` runs under the lock, and only when no error was
// scripted and the handle is open.
template <typename T, typename Act>
T FakeHost::OnOpen(HostCall call, const FileHandle& file, Act act) {
  std::unique_lock lock(mutex_);
  const Open* before = OpenOf(file);
  Verdict verdict = Enter(call, before != nullptr ? before->path : "", lock);
  T result = HostStatus::Failed(verdict.error);
  if (verdict.error == 0) {
    // Looked up again, since a change run in Enter may have closed the handle.
    Open* open = OpenOf(file);
    result = open == nullptr ? T(HostStatus::Failed(kHostNotOpen)) : act(*open, verdict);
  }
  Leave(verdict, lock);
  return result;
}

HostResult<FileHandle> FakeHost::OpenFile(const std::string& path, FileAccess access) {
  std::unique_lock lock(mutex_);
  Verdict verdict = Enter(HostCall::kOpenFile, path, lock);
  HostResult<FileHandle> result = HostStatus::Failed(verdict.error);
  if (verdict.error == 0) {
    const bool read = access != FileAccess::kWrite;
    const bool write = access != FileAccess::kRead;
    const std::shared_ptr<Node> node = Find(path);
    if (node == nullptr) {
      result = HostStatus::Failed(kHostNoSuchEntry);
    } else if ((read && !node->readable) || (write && !node->writable)) {
      result = HostStatus::Failed(kHostAccessDenied);
    } else {
      result = OpenNode(path, node, read, write);
    }
  }
  Leave(verdict, lock);
  return result;
}

HostResult<FileHandle> FakeHost::CreateNewFile(const std::string& path) {
  std::unique_lock lock(mutex_);
  Verdict verdict = Enter(HostCall::kCreateNewFile, path, lock);
  HostResult<FileHandle> result = HostStatus::Failed(verdict.error);
  if (verdict.error == 0) {
    if (Find(path) != nullptr) {
      result = HostStatus::Failed(kHostEntryExists);
    } else if (Find(ParentOf(path)) == nullptr) {
      // Tested here because Make would otherwise create the missing directories.
      result = HostStatus::Failed(kHostNoSuchEntry);
    } else {
      result = OpenNode(path, Make(path, false), false, true);
    }
  }
  Leave(verdict, lock);
  return result;
}

// The handle may neither read nor write, so the entry's access flags are not asked; ReadAt and
// WriteAt answer kHostNotOpen for it.
HostResult<FileHandle> FakeHost::OpenForStatusOnly(const std::string& path) {
  std::unique_lock lock(mutex_);
  Verdict verdict = Enter(HostCall::kOpenForStatusOnly, path, lock);
  HostResult<FileHandle> result = HostStatus::Failed(verdict.error);
  if (verdict.error == 0) {
    const std::shared_ptr<Node> node = Find(path);
    result = node == nullptr ? HostResult<FileHandle>(HostStatus::Failed(kHostNoSuchEntry))
                             : OpenNode(path, node, false, false);
  }
  Leave(verdict, lock);
  return result;
}

HostResult<FileHandle> FakeHost::OpenForReadingNoLink(const std::string& path) {
  std::unique_lock lock(mutex_);
  Verdict verdict = Enter(HostCall::kOpenForReadingNoLink, path, lock);
  HostResult<FileHandle> result = HostStatus::Failed(verdict.error);
  if (verdict.error == 0) {
    const std::shared_ptr<Node> node = Find(path);
    if (node == nullptr) {
      result = HostStatus::Failed(kHostNoSuchEntry);
    } else if (node->kind == FileKind::kLink) {
      result = HostStatus::Failed(kHostLinkNotFollowed);
    } else if (!node->readable) {
      result = HostStatus::Failed(kHostAccessDenied);
    } else {
      result = OpenNode(path, node, true, false);
    }
  }
  Leave(verdict, lock);
  return result;
}

// Opens the node that the handle holds, not whatever the path names now, so a file put in its
// place is not picked up. The readable flag is not asked.
HostResult<FileHandle> FakeHost::ReopenForReading(const FileHandle& file) {
  return OnOpen<HostResult<FileHandle>>(
      HostCall::kReopenForReading, file,
      [this](Open& open, Verdict&) { return OpenNode(open.path, open.node, true, false); });
}

// Without createNew the entry must exist, and its old bytes stay: writing starts over them at
// position 0 unless CutFile or SetWritePosition is called first.
HostResult<FileHandle> FakeHost::OpenOutputFile(const std::string& path, bool createNew) {
  std::unique_lock lock(mutex_);
  Verdict verdict = Enter(HostCall::kOpenOutputFile, path, lock);
  HostResult<FileHandle> result = HostStatus::Failed(verdict.error);
  if (verdict.error == 0) {
    const std::shared_ptr<Node> node = Find(path);
    if (createNew) {
      if (node != nullptr) {
        result = HostStatus::Failed(kHostEntryExists);
      } else if (Find(ParentOf(path)) == nullptr) {
        result = HostStatus::Failed(kHostNoSuchEntry);
      } else {
        result = OpenNode(path, Make(path, false), false, true);
      }
    } else if (node == nullptr) {
      result = HostStatus::Failed(kHostNoSuchEntry);
    } else if (node->kind == FileKind::kLink) {
      result = HostStatus::Failed(kHostLinkNotFollowed);
    } else if (node->kind == FileKind::kFifo && !node->hasReader) {
      result = HostStatus::Failed(kHostNoReader);
    } else if (!node->writable) {
      result = HostStatus::Failed(kHostAccessDenied);
    } else {
      result = OpenNode(path, node, false, true);
    }
  }
  Leave(verdict, lock);
  return result;
}

// Changes nothing, but goes through OnOpen so that a test can count the call or make it fail.
HostStatus FakeHost::MakeWritesWait(const FileHandle& file) {
  return OnOpen<HostStatus>(HostCall::kMakeWritesWait, file,
                            [](Open&, Verdict&) { return HostStatus{}; });
}

HostStatus FakeHost::SetWritePosition(const FileHandle& file, int64_t offset) {
  return OnOpen<HostStatus>(HostCall::kSetWritePosition, file, [offset](Open& open, Verdict&) {
    open.position = offset;
    return HostStatus{};
  });
}

HostStatus FakeHost::CutFile(const FileHandle& file, int64_t length) {
  return OnOpen<HostStatus>(HostCall::kCutFile, file, [this, length](Open& open, Verdict&) {
    if (!open.write || open.node->kind != FileKind::kRegular) {
      return HostStatus::Failed(kHostNotOpen);
    }
    // A length beyond the end adds zeros. The handle's write position stays where it was.
    open.node->bytes.resize(static_cast<std::size_t>(length));
    clockNs_ += 1'000'000'000;
    open.node->modifiedNs = open.node->changedNs = clockNs_;
    return HostStatus{};
  });
}

HostResult<std::size_t> FakeHost::WriteSome(const FileHandle& file,
                                            std::span<const uint8_t> bytes) {
  return OnOpen<HostResult<std::size_t>>(
      HostCall::kWriteSome, file, [this, bytes](Open& open, Verdict& verdict) {
        if (!open.write) return HostResult<std::size_t>(HostStatus::Failed(kHostNotOpen));
        Node& node = *open.node;
        // A capped write stores the front part: 10 bytes under a cap of 4 store 4 and return 4,
        // and the rest is left to the caller.
        const std::size_t count = std::min(bytes.size(), verdict.moveAtMost);
        // A FIFO's bytes are what its reader got; a file's, what it holds.
        const auto at = node.kind == FileKind::kFifo ? node.bytes.size()
                                                     : static_cast<std::size_t>(open.position);
        if (node.bytes.size() < at + count) node.bytes.resize(at + count);
        std::copy_n(bytes.begin(), count, node.bytes.begin() + static_cast<std::ptrdiff_t>(at));
        open.position += static_cast<int64_t>(count);
        clockNs_ += 1'000'000'000;
        node.modifiedNs = node.changedNs = clockNs_;
        return HostResult<std::size_t>(count);
      });
}

bool FakeHost::OutputAbandoned(const FileHandle& file) {
  const std::lock_guard lock(mutex_);
  const Open* open = OpenOf(file);
  return open != nullptr && open->abandoned;
}

// True tells the writer to stop, and marks the handle so that OutputAbandoned answers true from
// then on. Until GiveUpOutputs is called the answer is false.
bool FakeHost::StopWritingAfterSignal(const FileHandle& file, bool /*progressed*/) {
  const std::lock_guard lock(mutex_);
  Open* open = OpenOf(file);
  if (!outputsGivenUp_ || open == nullptr) return false;
  open->abandoned = true;
  return true;
}

HostResult<bool> FakeHost::TryBoardLock(const FileHandle& file) {
  return OnOpen<HostResult<bool>>(HostCall::kTryBoardLock, file, [&file](Open& open, Verdict&) {
    Node& node = *open.node;
    // A refusal is the value false, not an error. The holder may ask again: while handle 5 has the
    // lock, 5 gets true and 6 gets false until 5 is closed.
    if (node.otherHolder != 0 || (node.lockedBy >= 0 && node.lockedBy != file.get())) {
      return HostResult<bool>(false);
    }
    node.lockedBy = file.get();
    return HostResult<bool>(true);
  });
}

int64_t FakeHost::BoardLockHolder(const FileHandle& file) {
  const std::lock_guard lock(mutex_);
  const Open* open = OpenOf(file);
  return open == nullptr ? 0 : open->node->otherHolder;
}

HostStatus FakeHost::RenameOver(const std::string& from, const std::string& to) {
  std::unique_lock lock(mutex_);
  Verdict verdict = Enter(HostCall::kRenameOver, to, lock);
  // A successful rename returns this value unchanged. With no scripted error it is Failed(0), so
  // error 0 has to count as success.
  HostStatus result = HostStatus::Failed(verdict.error);
  if (verdict.error == 0) {
    const std::shared_ptr<Node> node = Find(from);
    if (node == nullptr) {
      result = HostStatus::Failed(kHostNoSuchEntry);
    } else {
      // The node itself moves, so its identity and modified time stay and only changedNs advances.
      // A file that stood at `to` lives on for the handles that have it open.
      nodes_.erase(from);
      nodes_[to] = node;
      clockNs_ += 1'000'000'000;
      node->changedNs = clockNs_;
    }
  }
  Leave(verdict, lock);
  return result;
}

HostStatus FakeHost::RemoveOpenFile(const FileHandle& file, const std::string& path) {
  std::unique_lock lock(mutex_);
  Verdict verdict = Enter(HostCall::kRemoveOpenFile, path, lock);
  HostStatus result = HostStatus::Failed(verdict.error);
  if (verdict.error == 0) {
    const Open* open = OpenOf(file);
    const std::shared_ptr<Node> named = Find(path);
    if (open == nullptr) {
      result = HostStatus::Failed(kHostNotOpen);
    } else if (named == nullptr) {
      result = HostStatus::Failed(kHostNoSuchEntry);
    } else if (named != open->node) {
      result = HostStatus::Failed(kHostReplaced);  // another file is there now: it stays
    } else {
      nodes_.erase(path);
    }
  }
  Leave(verdict, lock);
  return result;
}

HostResult<std::size_t> FakeHost::ReadAt(const FileHandle& file, std::span<uint8_t> bytes,
                                         int64_t offset) {
  std::unique_lock lock(mutex_);
  // Serves only to give Enter the path for its rules. The handle is looked up again below, because
  // it may be closed while Enter has released the lock.
  const Open* open = OpenOf(file);
  Verdict verdict = Enter(HostCall::kReadAt, open != nullptr ? open->path : "", lock);
  HostResult<std::size_t> result = HostStatus::Failed(verdict.error);
  if (verdict.error == 0) {
    open = OpenOf(file);
    if (open == nullptr || !open->read) {
      result = HostStatus::Failed(kHostNotOpen);
    } else {
      const std::vector<uint8_t>& held = open->node->bytes;
      const auto at = static_cast<std::size_t>(offset);
      // From a 10-byte file, 4 bytes asked for at offset 8 give 2; at offset 10 or beyond the
      // answer is 0, which is a success.
      const std::size_t count =
          at >= held.size() ? 0 : std::min({bytes.size(), held.size() - at, verdict.moveAtMost});
      std::copy_n(held.begin() + static_cast<std::ptrdiff_t>(std::min(at, held.size())), count,
                  bytes.begin());
      result = count;
    }
  }
  Leave(verdict, lock);
  return result;
}

// Writes at the given offset and leaves alone the handle's own position, which WriteSome uses. A
// gap past the old end is filled with zeros.
HostResult<std::size_t> FakeHost::WriteAt(const FileHandle& file, std::span<const uint8_t> bytes,
                                          int64_t offset) {
  std::unique_lock lock(mutex_);
  const Open* open = OpenOf(file);
  Verdict verdict = Enter(HostCall::kWriteAt, open != nullptr ? open->path : "", lock);
  HostResult<std::size_t> result = HostStatus::Failed(verdict.error);
  if (verdict.error == 0) {
    open = OpenOf(file);
    if (open == nullptr || !open->write) {
      result = HostStatus::Failed(kHostNotOpen);
    } else {
      Node& node = *open->node;
      const auto at = static_cast<std::size_t>(offset);
      const std::size_t count = std::min(bytes.size(), verdict.moveAtMost);
      if (node.bytes.size() < at + count) node.bytes.resize(at + count);
      std::copy_n(bytes.begin(), count, node.bytes.begin() + static_cast<std::ptrdiff_t>(at));
      clockNs_ += 1'000'000'000;
      node.modifiedNs = node.changedNs = clockNs_;
      result = count;
    }
  }
  Leave(verdict, lock);
  return result;
}

HostResult<int64_t> FakeHost::EndOfFile(const FileHandle& file) {
  std::unique_lock lock(mutex_);
  const Open* open = OpenOf(file);
  Verdict verdict = Enter(HostCall::kEndOfFile, open != nullptr ? open->path : "", lock);
  HostResult<int64_t> result = HostStatus::Failed(verdict.error);
  if (verdict.error == 0) {
    open = OpenOf(file);
    result = open == nullptr ? HostResult<int64_t>(HostStatus::Failed(kHostNotOpen))
                             : static_cast<int64_t>(open->node->bytes.size());
  }
  Leave(verdict, lock);
  return result;
}

HostStatus FakeHost::FlushToDisk(const FileHandle& file) {
  std::unique_lock lock(mutex_);
  const Open* open = OpenOf(file);
  Verdict verdict = Enter(HostCall::kFlushToDisk, open != nullptr ? open->path : "", lock);
  HostStatus result = HostStatus::Failed(verdict.error);
  if (verdict.error == 0 && OpenOf(file) == nullptr) result = HostStatus::Failed(kHostNotOpen);
  Leave(verdict, lock);
  return result;
}

// What a write to the entry `path` (a file, or a directory to make a file
// in) would meet: no entry, or one that may not be written.
HostStatus FakeHost::RefusalOf(HostCall call, const std::string& path) {
  std::unique_lock lock(mutex_);
  Verdict verdict = Enter(call, path, lock);
  HostStatus result = HostStatus::Failed(verdict.error);
  if (verdict.error == 0) {
    const std::shared_ptr<Node> node = Find(path);
    if (node == nullptr) {
      result = HostStatus::Failed(kHostNoSuchEntry);
    } else if (!node->writable) {
      result = HostStatus::Failed(kHostAccessDenied);
    }
  }
  Leave(verdict, lock);
  return result;
}

HostStatus FakeHost::WriteRefusal(const std::string& path) {
  return RefusalOf(HostCall::kWriteRefusal, path);
}

HostStatus FakeHost::CreateRefusal(const std::string& directory) {
  return RefusalOf(HostCall::kCreateRefusal, directory);
}

namespace {

// The first number of the identity is the same for all nodes, so the inode tells them apart: a
// renamed file keeps its own, and a new one made in its place has another.
FileStatus StatusOfNode(const FakeHost::Node& node) {
  FileStatus status;
  status.kind = node.kind;
  status.ownerWritable = node.writable;
  status.size = static_cast<int64_t>(node.bytes.size());
  status.modifiedNs = node.modifiedNs;
  status.changedNs = node.changedNs;
  status.identity = FileIdentity{1, node.inode};
  return status;
}

}  // namespace

HostResult<FileStatus> FakeHost::Stat(HostCall call, const std::string& path) {
  std::unique_lock lock(mutex_);
  Verdict verdict = Enter(call, path, lock);
  HostResult<FileStatus> result = HostStatus::Failed(verdict.error);
  if (verdict.error == 0) {
    const std::shared_ptr<Node> node = Find(path);
    if (node == nullptr) {
      // A name below something that is not a directory has its own error: "/a.txt/b" gives
      // kHostNotADirectory when /a.txt is a file.
      const std::shared_ptr<Node> parent = Find(ParentOf(path));
      const bool throughFile = parent != nullptr && parent->kind != FileKind::kDirectory;
      result = HostStatus::Failed(throughFile ? kHostNotADirectory : kHostNoSuchEntry);
    } else if (node->kind == FileKind::kLink && call != HostCall::kStatusOfLink) {
      result = HostStatus::Failed(kHostNoSuchEntry);  // a link that leads nowhere
    } else {
      result = StatusOfNode(*node);
    }
  }
  Leave(verdict, lock);
  return result;
}

HostResult<FileStatus> FakeHost::StatusOfPath(const std::string& path) {
  return Stat(HostCall::kStatusOfPath, path);
}

HostResult<FileStatus> FakeHost::StatusOfLink(const std::string& path) {
  return Stat(HostCall::kStatusOfLink, path);
}

HostResult<FileStatus> FakeHost::StatusOfOpenFile(const FileHandle& file) {
  std::unique_lock lock(mutex_);
  const Open* open = OpenOf(file);
  Verdict verdict = Enter(HostCall::kStatusOfOpenFile, open != nullptr ? open->path : "", lock);
  HostResult<FileStatus> result = HostStatus::Failed(verdict.error);
  if (verdict.error == 0) {
    open = OpenOf(file);
    result = open == nullptr ? HostResult<FileStatus>(HostStatus::Failed(kHostNotOpen))
                             : StatusOfNode(*open->node);
  }
  Leave(verdict, lock);
  return result;
}

HostResult<FileStatus> FakeHost::StatusInDirectory(const FileHandle& directory,
                                                   const std::string& name, bool ofLink) {
  std::string path;
  {
    // The scope frees the mutex before Stat, which takes it itself. With a closed directory handle
    // the call returns before Enter, so it is not counted.
    const std::lock_guard lock(mutex_);
    const Open* open = OpenOf(directory);
    if (open == nullptr) return HostStatus::Failed(kHostNotOpen);
    path = Joined(open->path, name);
  }
  (void)ofLink;  // no links: an entry's status is its own
  return Stat(HostCall::kStatusInDirectory, path);
}

HostResult<FileStatus> FakeHost::BriefStatusOfPath(const std::string& path) {
  return Stat(HostCall::kBriefStatusOfPath, path);
}

HostResult<FileStatus> FakeHost::BriefStatusInDirectory(const FileHandle& directory,
                                                        const std::string& directoryPath,
                                                        const std::string& name) {
  {
    // The handle need only be open: the path comes from the caller's directoryPath, while
    // StatusInDirectory uses the one that the handle was opened by.
    const std::lock_guard lock(mutex_);
    if (OpenOf(directory) == nullptr) return HostStatus::Failed(kHostNotOpen);
  }
  return Stat(HostCall::kBriefStatusInDirectory, Joined(directoryPath, name));
}

void FakeHost::List(const std::string& path,
                    std::vector<std::pair<std::string, FileKind>>& out) const {
  // Expects mutex_ to be held. Keys are sorted, so those with the prefix stand together: for "/a",
  // the key "/a/b" is listed as "b", "/a/b/c" is passed over as deeper, and "/a0" ends the walk.
  const std::string prefix = path.ends_with('/') ? path : path + "/";
  for (auto it = nodes_.lower_bound(prefix); it != nodes_.end(); ++it) {
    if (!it->first.starts_with(prefix)) break;
    const std::string name = it->first.substr(prefix.size());
    if (!name.empty() && name.find('/') == std::string::npos) {
      out.emplace_back(name, it->second->kind);
    }
  }
}

HostResult<FileHandle> FakeHost::OpenDirectory(const std::string& path) {
  std::unique_lock lock(mutex_);
  Verdict verdict = Enter(HostCall::kOpenDirectory, path, lock);
  HostResult<FileHandle> result = HostStatus::Failed(verdict.error);
  if (verdict.error == 0) {
    const std::shared_ptr<Node> node = Find(path);
    if (node == nullptr) {
      result = HostStatus::Failed(kHostNoSuchEntry);
    } else if (node->kind != FileKind::kDirectory) {
      result = HostStatus::Failed(kHostNotADirectory);
    } else {
      result = OpenNode(path, node, true, false);
    }
  }
  Leave(verdict, lock);
  return result;
}

HostResult<FileHandle> FakeHost::ListDirectory(const std::string& path,
                                               const DirectoryEntrySink& each) {
  std::unique_lock lock(mutex_);
  Verdict verdict = Enter(HostCall::kListDirectory, path, lock);
  HostResult<FileHandle> result = HostStatus::Failed(verdict.error);
  // Gathered under the lock, so the sink gets the directory as it was before a kAfter change.
  // After a failure the list is empty and the sink is not called.
  std::vector<std::pair<std::string, FileKind>> entries;
  if (verdict.error == 0) {
    const std::shared_ptr<Node> node = Find(path);
    if (node == nullptr) {
      result = HostStatus::Failed(kHostNoSuchEntry);
    } else if (node->kind != FileKind::kDirectory) {
      result = HostStatus::Failed(kHostNotADirectory);
    } else {
      List(path, entries);
      result = OpenNode(path, node, true, false);
    }
  }
  Leave(verdict, lock);
  // The sink may call the host again: it is called with nothing held.
  for (const auto& [name, kind] : entries) each(name, kind);
  return result;
}

HostStatus FakeHost::ListOpenDirectory(const FileHandle& directory,
                                       const DirectoryEntrySink& each) {
  std::unique_lock lock(mutex_);
  const Open* open = OpenOf(directory);
  // Copied, since the handle may be closed, and its path freed, while Enter has let go of the
  // lock.
  const std::string path = open != nullptr ? open->path : "";
  Verdict verdict = Enter(HostCall::kListOpenDirectory, path, lock);
  HostStatus result = HostStatus::Failed(verdict.error);
  std::vector<std::pair<std::string, FileKind>> entries;
  if (verdict.error == 0) {
    if (OpenOf(directory) == nullptr) {
      result = HostStatus::Failed(kHostNotOpen);
    } else {
      List(path, entries);
    }
  }
  Leave(verdict, lock);
  for (const auto& [name, kind] : entries) each(name, kind);
  return result;
}

}  // namespace faprobe::test
