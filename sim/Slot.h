// A free-standing value of any declared type, owned: the storage that the
// type's description makes and frees. Arguments, results and sample values
// all live in slots, so the generic code needs no per-type code.
#pragma once

#include <memory>
#include <stdexcept>
#include <utility>

#include "api/soap/Remotable.h"
#include "api/soap/TypeInfo.h"

namespace pelvane::sim {

class Slot {
 public:
  explicit Slot(const TypeInfo& type) : type_(&type), storage_(type.newSlot()) {}
  Slot(Slot&& other) noexcept
      : type_(other.type_), storage_(std::exchange(other.storage_, nullptr)) {}
  Slot& operator=(Slot&&) = delete;
  Slot(const Slot&) = delete;
  ~Slot() {
    if (storage_) type_->deleteSlot(storage_);
  }

  const TypeInfo& type() const { return *type_; }
  void* get() const { return storage_; }

  // A number, text, enumeration, variant or list held as its own C++ type.
  template <class T>
  T& value() const {
    check(typeOf<T>());
    return *static_cast<T*>(storage_);
  }
  // The record a record slot holds; null when it holds none.
  template <class T>
  T* record() const {
    check(typeOf<T>());
    return static_cast<T*>(type_->getObject(storage_));
  }
  // Replaces the record a record slot holds.
  template <class T>
  void setRecord(std::unique_ptr<T> object) const {
    check(typeOf<T>());
    type_->setObject(storage_, std::move(object));
  }
  // Puts a new zero record of the slot's class into it.
  template <class T>
  T& makeRecord() const {
    check(typeOf<T>());
    type_->setObject(storage_, type_->create());
    return *record<T>();
  }

 private:
  void check(const TypeInfo& wanted) const {
    if (&wanted != type_) throw std::logic_error(std::string("slot holds ") + type_->name);
  }

  const TypeInfo* type_;
  void* storage_;
};

}  // namespace pelvane::sim
