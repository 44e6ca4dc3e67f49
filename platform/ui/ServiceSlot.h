#pragma once
// Where a replaceable service lives: the Qt implementation unless a replacement is installed (tests
// install doubles of the human-facing dialogs here).
namespace ui {

template <class Service, class QtService>
class ServiceSlot {
public:
    Service &get() {
        static QtService qtService;
        return m_replacement ? *m_replacement : qtService;
    }
    // nullptr restores the Qt one.
    void set(Service *replacement) { m_replacement = replacement; }

private:
    Service *m_replacement = nullptr;
};

} // namespace ui
