/*
 * Edits the code-and-name lists. Each list is described by a masterdata::ReferenceList that gives
 * its table, key, name column and optional code column. With no positional the command prints the
 * catalogue of lists. Otherwise the first positional picks a list and the second an action, and
 * every row operation goes through a CodeNameService bound to that list.
 */
#include "cli/command.h"

#include "core/user_error.h"
#include "masterdata/reference_lists.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

// Column names come from the ReferenceList, so this one printer serves every list. A list without
// a code column prints an empty code.
int printRows(Context& ctx, masterdata::CodeNameService& service)
{
    const masterdata::ReferenceList& list = service.list();
    QJsonArray rows;
    for (const services::Record& r : service.load()) {
        const QString code = list.code.isEmpty() ? QString() : r.value(list.code).toString();
        if (ctx.json)
            rows.append(QJsonObject{
                {"id", r.value(list.key).toInt()}, {"name", r.value(list.name).toString()}, {"code", code}});
        else
            ctx.out << r.value(list.key).toInt() << '\t' << r.value(list.name).toString() << '\t' << code
                    << '\n';
    }
    if (ctx.json)
        ctx.out << QJsonDocument(rows).toJson(QJsonDocument::Compact) << '\n';
    return kExitOk;
}

// The code-and-name lists through the service the editor windows use.
int runReference(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--yes"}, {"--name", "--code"});
    const QStringList& p = args.positional();
    // The catalogue is printed without opening the database.
    if (p.isEmpty()) {
        for (const masterdata::ReferenceList& l : masterdata::ReferenceLists())
            ctx.out << l.id << '\t' << l.table << '\t' << l.title << '\n';
        return kExitOk;
    }
    // An unknown list name is a usage error, raised before the database is opened.
    const masterdata::ReferenceList* list = masterdata::FindReferenceList(p[0]);
    if (!list)
        throw UsageError{"فهرست ناشناخته: " + p[0]};
    const QString action = p.size() > 1 ? p[1] : "list";
    db::Database database = openDatabase(ctx);
    masterdata::CodeNameService service(database, *list);
    if (action == "list" && p.size() <= 2)
        return printRows(ctx, service);
    if (action == "add" && p.size() == 2) {
        // The code column is written only when the list has one, so a --code given for a list
        // without a code column is ignored.
        services::Record r{{list->name, args.value("--name")}};
        if (!list->code.isEmpty())
            r.insert(list->code, args.value("--code"));
        const QVariant key = service.save(r, true);
        return SaidStored(ctx, key);
    }
    if (action == "update" && p.size() == 3) {
        // An update starts from the stored row, so columns not given are saved back unchanged.
        // save(r, false) writes it as an existing row, where add passes true.
        services::Record r = RowWithKey(service, PositiveId(p[2]));
        if (args.hasValue("--name"))
            r.insert(list->name, args.value("--name"));
        if (args.hasValue("--code") && !list->code.isEmpty())
            r.insert(list->code, args.value("--code"));
        service.save(r, false);
        // The id is reported exactly as it was typed.
        return SaidStored(ctx, p[2]);
    }
    if (action == "delete" && p.size() == 3)
        return RemoveRow(ctx, args, service, p[2]);
    throw UsageError{};
}

} // namespace

void addReferenceCommand(std::vector<Command>& commands)
{
    commands.push_back({"reference",
        "[LIST [list | add --name NAME [--code CODE] | update ID [--name NAME] [--code CODE] | delete ID "
        "--yes]]",
        "فهرست هاي کد و نام سازمان (واحد، پست، سمت، نوع استخدام، ...)", runReference});
}

} // namespace qelvan::cli
