#include "masterdata/ui/masterdata_commands.h"

#include "masterdata/ui/simple_editor.h"
#include "shell/ui/command_registry.h"

namespace qelvan::masterdata::ui {

namespace {

using shell::ui::CommandDef;
using shell::ui::CommandHost;
using shell::ui::CommandPage;

constexpr const char* kDefinitions = "تعاريف";

// A command that opens the code-and-name editor of a list.
CommandDef editorOf(const QString& id, const QString& listId, CommandPage page = CommandPage::Commands)
{
    const ReferenceList* list = FindReferenceList(listId);
    Q_ASSERT(list);
    return {id, list->title, kDefinitions, page, db::Right::System,
        [list](CommandHost& host) { host.showInArea(new SimpleEditor(host.database(), *list)); }, {}, false};
}

} // namespace

void RegisterMasterDataCommands(shell::ui::CommandRegistry& registry)
{
    registry.add(editorOf("BtnUnitOrgan", "units"));
    registry.add(editorOf("BtnOrganPost", "posts"));
    registry.add(editorOf("BtnPosts", "titles"));
    registry.add(editorOf("BtnTypeEmployment", "employment"));
    registry.add(editorOf("showIOPlace", "places", CommandPage::MenuOnly));
}

} // namespace qelvan::masterdata::ui
