#include "subject.h"

#include <algorithm>

void Observer::Update(Subject*, std::int32_t) {}

void Subject::Attach(Observer* observer) {
    if (observer) observers_.push_back(observer);
}

void Subject::Detach(Observer* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Subject::Notify(std::int32_t value) {
    for (std::size_t i = 0; i < observers_.size(); ++i) observers_[i]->Update(this, value);
}

void Subject::NotifyAll() {
    for (std::size_t i = 0; i < observers_.size(); ++i) observers_[i]->Update(this);
}
