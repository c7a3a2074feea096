#include "cli/command.h"

namespace qelvan::cli {

Arguments::Arguments(const QStringList& args, const QStringList& flags, const QStringList& valued)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!a.startsWith("--") || a.size() == 2) {
            positional_ << a;
            continue;
        }
        const qsizetype eq = a.indexOf('=');
        const QString name = eq < 0 ? a : a.left(eq);
        if (flags.contains(name) && eq < 0) {
            flags_ << name;
        } else if (valued.contains(name)) {
            if (eq >= 0)
                values_.append({name, a.mid(eq + 1)});
            else if (i + 1 < args.size())
                values_.append({name, args[++i]});
            else
                throw UsageError{QString("مقدار %1 داده نشده است").arg(name)};
        } else {
            throw UsageError{QString("گزينه ناشناخته: %1").arg(a)};
        }
    }
}

QString Arguments::value(const QString& name, const QString& fallback) const
{
    for (const auto& [n, v] : values_)
        if (n == name)
            return v;
    return fallback;
}

bool Arguments::hasValue(const QString& name) const
{
    for (const auto& [n, v] : values_)
        if (n == name)
            return true;
    return false;
}

const std::vector<Command>& allCommands()
{
    static const std::vector<Command> commands = [] {
        std::vector<Command> list;
        addDateCommand(list);
        addWordsCommand(list);
        return list;
    }();
    return commands;
}

} // namespace qelvan::cli
