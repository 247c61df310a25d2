#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

namespace wrenfold::forms {

// Controls of one kind that share a name and are told apart by an index: element i of the array
// Name is the control named "Name(i)". One handler serves an event of every element and is
// given the element's index. The array does not own its controls (their parent widget does); an
// element whose control is destroyed is gone from the array.
template <typename T> class ControlArray {
public:
    explicit ControlArray(QString name) : name_(std::move(name)) {}

    const QString& name() const { return name_; }

    // Makes member element index, names it and connects it to every handler given so far. An
    // element already at that index leaves the array (its control stays as it is).
    T* add(int index, T* member) {
        members_[index] = member;
        member->setObjectName(QStringLiteral("%1(%2)").arg(name_).arg(index));
        for (const auto& connector : connectors_) {
            connector(index, member);
        }
        return member;
    }

    // Adds member one past the highest index (at 0 in an empty array).
    T* add(T* member) { return add(members_.empty() ? 0 : members_.rbegin()->first + 1, member); }

    // nullptr when there is no such element.
    T* at(int index) const {
        const auto found = members_.find(index);
        return found == members_.end() ? nullptr : found->second.data();
    }
    T* operator[](int index) const { return at(index); }

    // The indexes of the elements, in ascending order.
    std::vector<int> indexes() const {
        std::vector<int> result;
        for (const auto& [index, member] : members_) {
            if (!member.isNull()) {
                result.push_back(index);
            }
        }
        return result;
    }
    int count() const { return static_cast<int>(indexes().size()); }

    // The index of member; -1 when it is not an element.
    int indexOf(const QObject* member) const {
        for (const auto& [index, element] : members_) {
            if (!element.isNull() && element.data() == member) {
                return index;
            }
        }
        return -1;
    }

    // Connects signal of every element, those added later too, to handler(index, signal's
    // arguments...), or to handler(index) when it takes the index alone. The connections end
    // with context.
    template <typename Signal, typename Handler>
    void connect(Signal signal, QObject* context, Handler handler) {
        const QPointer<QObject> guard(context);
        auto connector = [signal, guard, handler](int index, T* member) {
            if (guard.isNull()) {
                return;
            }
            // A handler that takes the index alone ignores the signal's arguments. The choice is
            // made on the handler's type, so that the call that does not fit is never compiled
            // (clang checks a call that does not depend on the arguments even where gcc skips it).
            if constexpr (std::is_invocable_v<const Handler&, int>) {
                QObject::connect(member, signal, guard.data(),
                                 [handler, index] { handler(index); });
            } else {
                QObject::connect(member, signal, guard.data(), [handler, index](auto&&... args) {
                    handler(index, std::forward<decltype(args)>(args)...);
                });
            }
        };
        for (const auto& [index, member] : members_) {
            if (!member.isNull()) {
                connector(index, member.data());
            }
        }
        connectors_.push_back(std::move(connector));
    }

private:
    QString name_;
    std::map<int, QPointer<T>> members_;
    std::vector<std::function<void(int, T*)>> connectors_;
};

} // namespace wrenfold::forms
