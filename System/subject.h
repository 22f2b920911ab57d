// The observer pattern of the core: a Subject calls back its Observers, in attachment order,
// when its state changes. A subject does not own its observers; an observer must be detached
// before it is destroyed, and must not attach or detach itself during a notification.
#pragma once
#include <cstdint>
#include <vector>

class Subject;

class Observer {
public:
    Observer() = default;
    virtual ~Observer() = default;
    // Called by Subject::Notify; the base ignores it.
    virtual void Update(Subject* subject, std::int32_t value);
    // Called by Subject::NotifyAll. (A class that overrides only one Update should add
    // `using Observer::Update;` so the other stays visible.)
    virtual void Update(Subject* subject) = 0;
};

class Subject {
public:
    Subject() = default;
    virtual ~Subject() = default;
    Subject(const Subject&) = default;
    Subject& operator=(const Subject&) = default;

    // Appends; an observer attached twice is called twice.
    virtual void Attach(Observer* observer);
    // Removes every entry of the observer.
    virtual void Detach(Observer* observer);
    virtual void Notify(std::int32_t value);
    virtual void NotifyAll();

    const std::vector<Observer*>& Observers() const { return observers_; }

private:
    std::vector<Observer*> observers_;
};
