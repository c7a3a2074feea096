/*
 * Holds commands in registration order, found by id through linear searches. A re-added id
 * overwrites its entry where it stands, and resolving what a command does follows its `runs`
 * redirect.
 */
#include "forms/command_registry.h"

namespace qelvan::forms {

void CommandRegistry::add(CommandDef command)
{
    for (CommandDef& c : commands_) {
        if (c.id == command.id) {
            c = std::move(command);
            return;
        }
    }
    commands_.push_back(std::move(command));
}

const CommandDef* CommandRegistry::find(const QString& id) const
{
    for (const CommandDef& c : commands_)
        if (c.id == id)
            return &c;
    return nullptr;
}

std::function<void(CommandHost&)> CommandRegistry::action(const QString& id) const
{
    const CommandDef* c = find(id);
    // A short chain of `runs` at most; a loop would be a registration fault.
    for (int hops = 0; c && !c->run && !c->runs.isEmpty() && hops < 4; ++hops)
        c = find(c->runs);
    return c ? c->run : nullptr;
}

QStringList CommandRegistry::groups(CommandPage page) const
{
    QStringList groups;
    for (const CommandDef& c : commands_)
        if (c.page == page && !groups.contains(c.group))
            groups << c.group;
    return groups;
}

} // namespace qelvan::forms
