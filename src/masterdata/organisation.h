#pragma once

#include "masterdata/table_service.h"

namespace qelvan::masterdata {

// The organisation's profile: the one row of IOMOSHAKHASATSAZMAN (name,
// economic number, telephone, address and logo picture). Its day-length
// columns belong to the shift settings and are left as they are.
class OrganisationProfileService : public TableService {
public:
    explicit OrganisationProfileService(db::Database& db);

    // The stored row, or an empty record when there is none yet.
    Record current() const;
    // Updates the row, or creates it when the table has none; returns its key.
    QVariant store(Record& record);

protected:
    void check(Record& record, bool isNew) override;
};

// Groups of employees with their default shift (SHIFT_NO, may be empty).
class GroupService : public TableService {
public:
    explicit GroupService(db::Database& db);

protected:
    void check(Record& record, bool isNew) override;
};

// Provinces (IOOSTAN) with their cities (IOSHAHR). A new province is stored
// before its cities in the same transaction, so they link to its new key.
class ProvinceService : public MasterDetailService {
public:
    explicit ProvinceService(db::Database& db);

protected:
    void checkMaster(Record& record, bool isNew) override;
    void checkDetails(const Record& master, QList<Record>& details) override;
};

} // namespace qelvan::masterdata
