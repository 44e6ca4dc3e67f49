#pragma once
// What the test doubles of the platform's services share: a double installs itself in its
// service's slot for its lifetime, and answers from a script of answers.
#include <QList>

namespace testing_support {

template <class Service, void (*Install)(Service *)>
class InstalledDouble : public Service {
public:
    InstalledDouble() { Install(this); }
    ~InstalledDouble() override { Install(nullptr); }
    InstalledDouble(const InstalledDouble &) = delete;
    InstalledDouble &operator=(const InstalledDouble &) = delete;
};

// The next answer of the script, or fallback once the script is used up.
template <class T> T nextAnswer(QList<T> &script, const T &fallback) {
    return script.isEmpty() ? fallback : script.takeFirst();
}

} // namespace testing_support
