#include "sim/StateStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sim/DemoData.h"

namespace pelvane::sim {

StateStore::StateStore(std::optional<std::filesystem::path> file, std::size_t objects)
    : file_(std::move(file)) {
  if (file_ && std::filesystem::exists(*file_)) {
    try {
      std::ifstream in(*file_);
      const nlohmann::json json = nlohmann::json::parse(in);
      tree_ = ObjectTree::fromJson(json.at("objects"));
      modules_ = ModuleState::fromJson(json.at("modules"));
    } catch (const std::exception& e) {
      throw std::runtime_error("cannot load state file " + file_->string() + ": " + e.what());
    }
  } else {
    seedDemo(tree_, modules_);
  }
  growTo(tree_, objects);
}

namespace {

// The state holds the module's password: readable by its owner alone, and
// never by more than the file it replaces was.
mode_t stateFileMode(const std::filesystem::path& file) {
  constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
  struct stat existing {};
  if (::stat(file.c_str(), &existing) == 0) return existing.st_mode & kOwnerOnly;
  if (errno == ENOENT) return kOwnerOnly;
  throw std::runtime_error("cannot read the mode of state file " + file.string() + ": " +
                           std::strerror(errno));
}

// The whole file reaches the disk under a temporary name beside the state
// file and is renamed over it: a reader, or a stand-in started after a crash
// or power loss, finds the old state or the new one, never a part.
void writeAtomically(const std::filesystem::path& file, const std::string& text) {
  const mode_t mode = stateFileMode(file);
  std::string temp = file.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw std::runtime_error("cannot create " + temp + ": " + std::strerror(errno));
  const auto fail = [&](const char* what) {
    const std::string reason = std::strerror(errno);
    ::close(fd);
    ::unlink(temp.c_str());
    throw std::runtime_error(std::string(what) + " state file " + temp + ": " + reason);
  };
  for (std::string_view rest = text; !rest.empty();) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("cannot write");
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) fail("cannot write");
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    throw std::runtime_error("cannot write state file " + temp);
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(temp.c_str());
    throw std::runtime_error("cannot replace state file " + file.string() + ": " + reason);
  }
  // The rename itself is durable only once the directory is.
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
  if (const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

}  // namespace

void StateStore::save() const {
  if (!file_) return;
  const nlohmann::json json = {{"objects", tree_.toJson()}, {"modules", modules_.toJson()}};
  writeAtomically(*file_, json.dump(2) + '\n');
}

}  // namespace pelvane::sim
