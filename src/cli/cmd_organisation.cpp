/*
 * Provides three commands over organisation master data: the single organisation profile with its
 * logo, the groups with an optional default shift, and the provinces with their city lists. Each
 * handler opens the database, builds the matching masterdata service and dispatches on the first
 * positional word. For the profile, the kProfileFields table drives option names, JSON keys, text
 * captions and stored columns, so a new field needs only one entry there. Updates load the
 * existing row and overwrite only the fields given, so unmentioned columns keep their stored
 * values.
 */
#include "cli/command.h"

#include "core/user_error.h"
#include "masterdata/organisation.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qelvan::cli {

namespace {

// Ties one profile option to the database column it writes and the caption shown for it in text
// output.
struct ProfileField {
    const char* option;
    const char* column;
    const char* caption;
};

// The JSON key for each field is its option without the leading "--". For example, "--tel" gives
// the key "tel" with the MOSHAKHASATSAZMANTEL value.
constexpr ProfileField kProfileFields[] = {
    {"--name", "MOSHAKHASATSAZMANNAME", "نام"},
    {"--code", "MOSHAKHASATSAZMANCODE", "شماره اقتصادي"},
    {"--tel", "MOSHAKHASATSAZMANTEL", "تلفن"},
    {"--address", "MOSHAKHASATSAZMANADDRESS", "آدرس"},
};

// The organisation profile, through the service of its window.
int runOrganisation(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--no-logo"}, {"--name", "--code", "--tel", "--address", "--logo"});
    const QStringList& p = args.positional();
    // With no positional word the command shows the profile. More than one word is refused before
    // the database is opened.
    const QString action = p.isEmpty() ? "show" : p[0];
    if (p.size() > 1)
        throw UsageError{};
    db::Database database = openDatabase(ctx);
    masterdata::OrganisationProfileService service(database);
    // The current row is loaded for both actions. set edits this same record, so fields not named
    // on the command line are stored back unchanged.
    services::Record r = service.current();
    if (action == "show") {
        // The logo is reported only by its byte count, with 0 meaning no logo. Its bytes are never
        // printed.
        const int logo = int(r.value("Logo").toByteArray().size());
        if (ctx.json) {
            QJsonObject o;
            for (const ProfileField& f : kProfileFields)
                o.insert(QString(f.option).mid(2), r.value(f.column).toString());
            o.insert("logoBytes", logo);
            ctx.out << QJsonDocument(o).toJson(QJsonDocument::Compact) << '\n';
        } else {
            for (const ProfileField& f : kProfileFields)
                ctx.out << f.caption << ": " << r.value(f.column).toString() << '\n';
            ctx.out << "آرم: " << (logo > 0 ? QString::number(logo) + " بايت" : QString("ندارد")) << '\n';
        }
        return kExitOk;
    }
    if (action != "set")
        throw UsageError{};
    // Only options that have a value replace a column. An option given as an empty string still
    // counts as given and clears the column, as far as hasValue treats it as present.
    for (const ProfileField& f : kProfileFields)
        if (args.hasValue(f.option))
            r.insert(f.column, args.value(f.option));
    // --no-logo is applied first, so if both it and --logo are given, the file's bytes win.
    if (args.has("--no-logo"))
        r.insert("Logo", QByteArray());
    if (args.hasValue("--logo")) {
        QFile file(args.value("--logo"));
        if (!file.open(QIODevice::ReadOnly))
            throw UserError("فايل آرم خوانده نشد", args.value("--logo").toStdString());
        // The logo is read whole, with no check on size or format.
        r.insert("Logo", file.readAll());
    }
    service.store(r);
    if (!ctx.quiet)
        ctx.out << "ثبت شد" << '\n';
    return kExitOk;
}

int runGroup(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--yes", "--no-shift"}, {"--name", "--code", "--shift"});
    const QStringList& p = args.positional();
    const QString action = p.isEmpty() ? "list" : p[0];
    db::Database database = openDatabase(ctx);
    masterdata::GroupService service(database);
    // A group with a null SHIFT_NO shows as JSON null. In text it shows as an empty column,
    // because a null value converts to an empty string.
    if (action == "list" && p.size() <= 1) {
        QJsonArray rows;
        for (const services::Record& r : service.load()) {
            if (ctx.json)
                rows.append(QJsonObject{{"id", r.value("GROUPSID").toInt()},
                    {"code", r.value("GROUPSCODE").toString()}, {"name", r.value("GROUPSNAME").toString()},
                    {"shift",
                        r.value("SHIFT_NO").isNull() ? QJsonValue()
                                                     : QJsonValue(r.value("SHIFT_NO").toInt())}});
            else
                ctx.out << r.value("GROUPSID").toInt() << '\t' << r.value("GROUPSCODE").toString() << '\t'
                        << r.value("GROUPSNAME").toString() << '\t' << r.value("SHIFT_NO").toString() << '\n';
        }
        if (ctx.json)
            ctx.out << QJsonDocument(rows).toJson(QJsonDocument::Compact) << '\n';
        return kExitOk;
    }
    // add takes no id and update takes exactly one. Both then share the field-setting code below.
    const bool adding = action == "add" && p.size() == 1;
    if (adding || (action == "update" && p.size() == 2)) {
        // RowWithKey loads the existing group by its positive id before fields are overwritten.
        // PositiveId handles the id check.
        services::Record r = adding ? services::Record{} : RowWithKey(service, PositiveId(p[1]));
        // A new group always gets GROUPSNAME and GROUPSCODE, set to empty text when the option is
        // missing. An update touches them only when they are given.
        if (args.hasValue("--name") || adding)
            r.insert("GROUPSNAME", args.value("--name"));
        if (args.hasValue("--code") || adding)
            r.insert("GROUPSCODE", args.value("--code"));
        if (args.hasValue("--shift"))
            r.insert("SHIFT_NO", args.value("--shift"));
        // --no-shift is applied after --shift, so if both are given the shift ends up null.
        if (args.has("--no-shift"))
            r.insert("SHIFT_NO", QVariant());
        // The returned key is what SaidStored reports, for both a new group and an updated one.
        const QVariant key = service.save(r, adding);
        return SaidStored(ctx, key);
    }
    if (action == "delete" && p.size() == 2)
        return RemoveRow(ctx, args, service, p[1]);
    throw UsageError{};
}

int runProvince(Context& ctx, const QStringList& rawArgs)
{
    const Arguments args(rawArgs, {"--yes"}, {"--name", "--city", "--remove-city"});
    const QStringList& p = args.positional();
    const QString action = p.isEmpty() ? "list" : p[0];
    db::Database database = openDatabase(ctx);
    masterdata::ProvinceService service(database);
    if (action == "list" && p.size() <= 1) {
        QJsonArray rows;
        // The cities are loaded with one loadDetails call per province, so listing costs one query
        // for each province.
        for (const services::Record& r : service.load()) {
            QStringList cities;
            for (const services::Record& c : service.loadDetails(r.value("IOOSTANID")))
                cities << c.value("IOSHAHRNAME").toString();
            if (ctx.json)
                rows.append(QJsonObject{{"id", r.value("IOOSTANID").toInt()},
                    {"name", r.value("IOOSTANNAME").toString()},
                    {"cities", QJsonArray::fromStringList(cities)}});
            else
                ctx.out << r.value("IOOSTANID").toInt() << '\t' << r.value("IOOSTANNAME").toString() << '\t'
                        << cities.join("، ") << '\n';
        }
        if (ctx.json)
            ctx.out << QJsonDocument(rows).toJson(QJsonDocument::Compact) << '\n';
        return kExitOk;
    }
    const bool adding = action == "add" && p.size() == 1;
    if (adding || (action == "update" && p.size() == 2)) {
        services::Record r = adding ? services::Record{} : RowWithKey(service, PositiveId(p[1]));
        // On update the stored cities are the starting list. A new province starts with none.
        QList<services::Record> cities
            = adding ? QList<services::Record>{} : service.loadDetails(r.value("IOOSTANID"));
        if (args.hasValue("--name") || adding)
            r.insert("IOOSTANNAME", args.value("--name"));
        // Removals match on exact city name and run before additions. A name given to both
        // --remove-city and --city therefore stays in the list, and additions are not checked for
        // duplicates.
        const QStringList gone = args.values("--remove-city");
        cities.removeIf(
            [&](const services::Record& c) { return gone.contains(c.value("IOSHAHRNAME").toString()); });
        for (const QString& city : args.values("--city"))
            cities << services::Record{{"IOSHAHRNAME", city}};
        // The province and its full city list are saved together, so the list built here is what
        // remains stored.
        const QVariant key = service.save(r, cities, adding);
        return SaidStored(ctx, key);
    }
    if (action == "delete" && p.size() == 2)
        return RemoveRow(ctx, args, service, p[1]);
    throw UsageError{};
}

} // namespace

// Registers the organisation, group and province commands, with usage texts matching the actions
// their handlers accept.
void addOrganisationCommands(std::vector<Command>& commands)
{
    commands.push_back({"organisation",
        "[show | set [--name TEXT] [--code TEXT] [--tel TEXT] [--address TEXT] [--logo FILE | --no-logo]]",
        "مشخصات سازمان", runOrganisation});
    commands.push_back({"group",
        "[list | add --name NAME [--code CODE] [--shift N] | update ID [--name NAME] [--code CODE] [--shift "
        "N | "
        "--no-shift] | delete ID --yes]",
        "گروه ها و شيفت پيش فرض آنها", runGroup});
    commands.push_back({"province",
        "[list | add --name NAME [--city NAME]... | update ID [--name NAME] [--city NAME]... [--remove-city "
        "NAME]... | delete ID --yes]",
        "استانها و شهرهاي آنها", runProvince});
}

} // namespace qelvan::cli
