/*
 * Defines the organisation's code-and-name lists and the service that edits one of them. Each
 * ReferenceList entry becomes a StoredTable for TableService that always stores the name column
 * and stores the code column only when the list has one. CodeNameService's check trims both and
 * refuses a blank name.
 */
#include "masterdata/reference_lists.h"

namespace qelvan::masterdata {

namespace {

services::StoredTable storedTable(const ReferenceList& list)
{
    // A list without a code column, such as sexes or marital status, stores only its name.
    services::StoredTable t{list.table, list.key, {list.name}, {}};
    if (!list.code.isEmpty())
        t.columns << list.code;
    return t;
}

} // namespace

const std::vector<ReferenceList>& ReferenceLists()
{
    // The table is built once, on the first call. FindReferenceList returns pointers into it, and
    // those pointers stay valid for the rest of the run.
    static const std::vector<ReferenceList> lists = {
        {"units", "IOVAHEDS", "VAHEDSID", "VAHEDSNAME", "VAHEDSCODE", "واحد سازماني"},
        {"posts", "IOPOSTS", "POSTID", "POSTNAME", "POSTCODE", "پست سازماني"},
        {"titles", "IOSEMAT", "SEMATID", "SEMATNAME", "SEMATCODE", "سمت سازماني"},
        {"employment", "IOESTEKHDAMKINDS", "ESTEKHDAMKINDID", "ESTEKHDAMKINDSNAME", "ESTEKDAMKINDSCODE",
            "نوع استخدام"},
        {"places", "IOPLACES", "IOPLACESID", "IOPLACESNAME", "IOPLACESCODE", "مکان حضور و غياب"},
        {"sexes", "IOSEX", "SEXID", "NAME", "", "جنسيت"},
        {"marital", "IOTAAHOL", "TAAHOLID", "NAME", "", "وضعيت تاهل"},
        {"military", "IOSARBAZI", "IOSARBAZIID", "IOSARBAZINAME", "IOSARBAZICODE", "وضعيت سربازي"},
        {"degrees", "IOMADRAKTAHSIL", "MADRAKTAHSILID", "MADRAKTAHSILNAME", "MADRAKTAHSILCODE", "تحصيلات"},
        {"groups", "IOGROUPS", "GROUPSID", "GROUPSNAME", "GROUPSCODE", "گروه"},
    };
    return lists;
}

const ReferenceList* FindReferenceList(const QString& id)
{
    for (const ReferenceList& l : ReferenceLists())
        if (l.id == id)
            return &l;
    return nullptr;
}

CodeNameService::CodeNameService(db::Database& db, const ReferenceList& list)
    : services::TableService(db, storedTable(list))
    , list_(list)
{
}

// New and edited rows get the same checks. A blank or null code is stored as an empty string, not
// as null.
void CodeNameService::check(services::Record& record, bool)
{
    const QString name = record.value(list_.name).toString().trimmed();
    if (name.isEmpty())
        throw UserError(QString("%1 را وارد نماييد").arg(list_.title).toStdString());
    record.insert(list_.name, name);
    if (!list_.code.isEmpty())
        record.insert(list_.code, record.value(list_.code).toString().trimmed());
}

} // namespace qelvan::masterdata
