#include "StateStore.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "DemoData.h"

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

void StateStore::save() const {
  if (!file_) return;
  const nlohmann::json json = {{"objects", tree_.toJson()}, {"modules", modules_.toJson()}};
  // Written beside the file and renamed over it, so a reader never sees half.
  std::filesystem::path temp = *file_;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    out << json.dump(2) << '\n';
    if (!out.flush()) throw std::runtime_error("cannot write state file " + temp.string());
  }
  std::error_code ec;
  std::filesystem::rename(temp, *file_, ec);
  if (ec)
    throw std::runtime_error("cannot replace state file " + file_->string() + ": " + ec.message());
}

}  // namespace pelvane::sim
