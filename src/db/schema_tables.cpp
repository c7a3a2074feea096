// The tables and columns of the database, defined once. Creation, upgrade and
// the schema tests all read this list.

#include "db/schema.h"

#include "core/user_error.h"

namespace qelvan::db {

namespace {

using T = ColumnType;

// Every column starts nullable, without identity, default or reference; the length only matters
// for VarChar, NVarChar and Char.
ColumnDef col(const QString& name, ColumnType type, int length = 0)
{
    return ColumnDef{name, type, length, false, false, {}, {}};
}
// Each of these one-line helpers fixes one ColumnType; the three text types that have a length
// take it as len, for example VarChar("NAME", 100).
ColumnDef Int(const char* n)
{
    return col(n, T::Int);
}
ColumnDef BigInt(const char* n)
{
    return col(n, T::BigInt);
}
ColumnDef SmallInt(const char* n)
{
    return col(n, T::SmallInt);
}
ColumnDef TinyInt(const char* n)
{
    return col(n, T::TinyInt);
}
ColumnDef Bit(const char* n)
{
    return col(n, T::Bit);
}
ColumnDef Float(const char* n)
{
    return col(n, T::Float);
}
ColumnDef Money(const char* n)
{
    return col(n, T::Money);
}
ColumnDef VarChar(const char* n, int len)
{
    return col(n, T::VarChar, len);
}
ColumnDef NVarChar(const char* n, int len)
{
    return col(n, T::NVarChar, len);
}
ColumnDef Char(const char* n, int len)
{
    return col(n, T::Char, len);
}
ColumnDef Text(const char* n)
{
    return col(n, T::Text);
}
ColumnDef DateTime(const char* n)
{
    return col(n, T::DateTime);
}
ColumnDef Image(const char* n)
{
    return col(n, T::Image);
}

// An identity column is always NOT NULL, and table() makes the first one it finds the primary key.
ColumnDef identity(ColumnDef c)
{
    c.identity = true;
    c.notNull = true;
    return c;
}
ColumnDef notNull(ColumnDef c)
{
    c.notNull = true;
    return c;
}
// The value is SQL literal text, such as "0" or "1". A non-empty default also lets UpgradeSchema
// keep NOT NULL when it adds the column to an existing table.
ColumnDef withDefault(ColumnDef c, const char* value)
{
    c.defaultValue = value;
    return c;
}
// The target is written "Table(Column)" in the same schema, for example "Permissions(Id)".
ColumnDef references(ColumnDef c, const char* target)
{
    c.references = target;
    return c;
}

// A table whose identity column (if any) is its primary key.
TableDef table(const char* name, std::vector<ColumnDef> columns, std::vector<IndexDef> indexes = {})
{
    // The schema starts empty, meaning the main schema; primaryKey, droppedIndexes and
    // widenedColumns start empty too.
    TableDef t{{}, name, std::move(columns), {}, std::move(indexes), {}, {}};
    // Tables without an identity get no primary key unless the caller sets one, as IOSHIFTMASTER
    // does; IOSHIFTDETAIL and Tbl_BaghiMorkhasi keep none.
    if (const ColumnDef* id = t.identityColumn())
        t.primaryKey = {id->name};
    return t;
}

IndexDef index(const QString& table, QStringList columns)
{
    // index("IOMORKHASI", {"PERSONELSID", "MAMORYATFROMDATE"}) gives
    // IX_IOMORKHASI_PERSONELSID_MAMORYATFROMDATE. UpgradeSchema looks indexes up by this name, so
    // renaming or reordering the columns makes it create a new index. The old one is left in place
    // unless it is listed in droppedIndexes.
    return IndexDef{"IX_" + table + "_" + columns.join('_'), columns, false};
}

IndexDef uniqueIndex(const QString& table, QStringList columns)
{
    // The UX_ prefix keeps the unique index's name apart from a plain index on the same columns;
    // for IOFILEREPORT this gives UX_IOFILEREPORT_PersonID_MDate.
    return IndexDef{"UX_" + table + "_" + columns.join('_'), columns, true};
}

// A reference list: identity key, code, name.
TableDef codeNameList(const char* name, const char* key, const char* code, const char* text)
{
    // The code gets 100 characters and the name 250, the same sizes the hand-written lists use.
    return table(name, {identity(Int(key)), VarChar(code, 100), VarChar(text, 250)});
}

// In<from>, Out<from>, ..., In<to>, Out<to> in that order.
std::vector<ColumnDef> punchPairs(int from, int to)
{
    // punchPairs(1, 3) gives In1, Out1, In2, Out2, In3, Out3, all DateTime; a range where from
    // exceeds to gives no columns.
    std::vector<ColumnDef> c;
    for (int i = from; i <= to; ++i) {
        c.push_back(col(QString("In%1").arg(i), T::DateTime));
        c.push_back(col(QString("Out%1").arg(i), T::DateTime));
    }
    return c;
}

// Keeps the parts in the order given, which fixes IOFILEREPORT's column order part by part.
std::vector<ColumnDef> concat(std::initializer_list<std::vector<ColumnDef>> parts)
{
    std::vector<ColumnDef> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The order of this list is the creation order: UpgradeSchema creates tables in it and
// RecreateSchema drops in reverse. A table that references another must come after it.
std::vector<TableDef> buildTables()
{
    std::vector<TableDef> t;

    t.push_back(table("IOMOSHAKHASATSAZMAN",
        {identity(Int("MOSHAKHASATSAZMANID")), VarChar("MOSHAKHASATSAZMANCODE", 100),
            VarChar("MOSHAKHASATSAZMANNAME", 250), VarChar("MOSHAKHASATSAZMANTEL", 250),
            Text("MOSHAKHASATSAZMANADDRESS"), Image("Logo"), VarChar("TimeOfDay", 5), Int("MinutOfDay"),
            NVarChar("WebDefaultPassword", 128)}));
    // Argon2id hashes in their text form, up to 128 characters.
    t.back().widenedColumns = {"WebDefaultPassword"};

    t.push_back(table("IOPERSONELS",
        {identity(Int("PERSONELSID")), Int("IOSARBAZIID"), Int("MAHALEZENDEGI"), Int("GROUPSID"),
            Int("VAHEDSID"), Int("IOPLACESID"), Int("SEXID"), Int("SEMATID"), Int("MAHALETAVALOD"),
            Int("POSTID"), Int("MADRAKTAHSILID"), Int("ESTEKHDAMKINDID"), Int("TAAHOLID"),
            VarChar("PERSONELSCODE", 100), VarChar("PERSONELSFIRSTNAME", 250),
            VarChar("PERSONELSLASTNAMES", 250), Text("PERSONELSADRESS"), VarChar("PERSONELSMOB", 250),
            VarChar("PERSONELSTEL", 250), Text("PERSONELSTOZIHAT"), VarChar("PERSONELSTARIKHESTEKHDAM", 10),
            VarChar("PERSONELSTARIKHTARK", 10), VarChar("PERSONELSPEDAR", 250),
            VarChar("PERSONELSSHENASNAME", 100), VarChar("PERSONELSCODEMELLI", 100),
            VarChar("PERSONELSTARIKHTAVALODE", 10), Image("PERSONELSAX"), Text("PERSONELSFINGER0"),
            Text("PERSONELSFINGER1"), Text("PERSONELSFINGER2"), NVarChar("PERSONELSPASSWORD", 16),
            Int("PERSONELSTYPE"), NVarChar("PERSONELSCARD", 50), Bit("InBimeList"), NVarChar("Username", 50),
            NVarChar("Password", 128), VarChar("mobilesms", 100), Int("MaxMamoryat"), Int("ModMamoryat"),
            Int("Maxyear"), withDefault(Bit("IsActive"), "1"), BigInt("RoleId")},
        {index("IOPERSONELS", {"PERSONELSCODE"}), index("IOPERSONELS", {"GROUPSID"})}));
    // Listed so that a shorter Password column from older databases is widened to 128.
    t.back().widenedColumns = {"Password"};

    t.push_back(table("IOUSERS",
        {identity(Int("IOUSERID")), Int("PERSONELSID"), VarChar("USERLOGINNAME", 250),
            VarChar("USERPASSWORD", 250), Text("DESCRIPT"), Int("ParentID"), Bit("AccessCalender"),
            Bit("AccessShift"), Bit("AccessPersonnel"), Bit("AccessInOut"), Bit("AccessMorakhasi"),
            Bit("AccessDevice"), Bit("AccessUsers"), Bit("AccessBackup"), Bit("AccessSystem"),
            Bit("AccessHoghogh"), Bit("AccessSMS")}));

    t.push_back(table("IOGROUPS",
        {identity(Int("GROUPSID")), VarChar("GROUPSCODE", 100), VarChar("GROUPSNAME", 250),
            Int("SHIFT_NO")}));
    t.push_back(codeNameList("IOVAHEDS", "VAHEDSID", "VAHEDSCODE", "VAHEDSNAME"));
    t.push_back(codeNameList("IOPOSTS", "POSTID", "POSTCODE", "POSTNAME"));
    t.push_back(codeNameList("IOSEMAT", "SEMATID", "SEMATCODE", "SEMATNAME"));
    t.push_back(codeNameList("IOPLACES", "IOPLACESID", "IOPLACESCODE", "IOPLACESNAME"));
    t.push_back(codeNameList("IOSARBAZI", "IOSARBAZIID", "IOSARBAZICODE", "IOSARBAZINAME"));
    t.push_back(codeNameList("IOMADRAKTAHSIL", "MADRAKTAHSILID", "MADRAKTAHSILCODE", "MADRAKTAHSILNAME"));
    t.push_back(
        codeNameList("IOESTEKHDAMKINDS", "ESTEKHDAMKINDID", "ESTEKDAMKINDSCODE", "ESTEKHDAMKINDSNAME"));
    t.push_back(table("IOSEX", {identity(Int("SEXID")), VarChar("NAME", 100)}));
    t.push_back(table("IOTAAHOL", {identity(Int("TAAHOLID")), VarChar("NAME", 100)}));
    t.push_back(table("IOOSTAN", {identity(Int("IOOSTANID")), VarChar("IOOSTANNAME", 250)}));
    t.push_back(
        table("IOSHAHR", {identity(Int("IOSHAHRID")), VarChar("IOSHAHRNAME", 250), Int("IOOSTANID")}));

    {
        // SHIFT_NO is a plain key rather than an identity, so the primary key is set by hand and
        // the column is declared NOT NULL.
        TableDef shift = table("IOSHIFTMASTER",
            {notNull(Int("SHIFT_NO")), VarChar("DESCRIPT", 150), TinyInt("HAS_HOLIDAY"), Bit("IsLoopShift"),
                Int("PERIOD_PRG"), NVarChar("CalenderName", 100), Int("calenderMasterID"),
                VarChar("MAX_LATE", 5), VarChar("MAX_SOON", 5), Int("MaxLateMonth"), Int("MaxSoonMonth"),
                VarChar("T_FLOAT", 5), VarChar("T_MIN_OVR1", 5), VarChar("T_MAX_OVR1", 5),
                VarChar("T_MIN_OVR2", 5), VarChar("T_MAX_OVR2", 5), VarChar("T_MIN_OVR3", 5),
                VarChar("T_MAX_OVR3", 5), VarChar("DIN_FROM", 5), VarChar("DIN_TO", 5),
                VarChar("DIN_From_TH_Day", 5), VarChar("DIN_To_TH_Day", 5), Bit("IsHourShift"),
                Bit("IsDayShift"), VarChar("HWorkDay", 5), Bit("HHasWorkDay"), SmallInt("ForgetTime"),
                SmallInt("IfGheybat"), VarChar("D_SHIFT", 10), VarChar("T_EXT_PERMIT", 10),
                VarChar("WRK_NIGHT_S", 10), VarChar("WRK_NIGHT_E", 10), VarChar("LNH_FROM", 10),
                VarChar("LNH_TO", 10), VarChar("LNH_LNT", 10), VarChar("DIN_LNT", 10), VarChar("T_DAY", 10),
                VarChar("T_SECONDEXIT", 10), VarChar("NOKASR", 10), VarChar("Morakhasi", 10), Int("END_DAY"),
                Int("TIMES_LATE"), Int("TIMES_SOON"), Int("LEAV_CMP")});
        shift.primaryKey = {"SHIFT_NO"};
        t.push_back(shift);
    }

    // This table has no identity and no primary key; the index covers lookups by shift and day
    // kind.
    t.push_back(table("IOSHIFTDETAIL",
        {Int("SHIFT_NO"), Int("ROW_ID"), TinyInt("DAY_KIND"), VarChar("H_ENT1", 5), VarChar("H_EXT1", 5),
            VarChar("H_ENT2", 5), VarChar("H_EXT2", 5), VarChar("TimeInFrom", 5), VarChar("TimeInTo", 5),
            VarChar("TimeOutFrom", 5), VarChar("TimeOutTo", 5), Bit("CheckRound")},
        {index("IOSHIFTDETAIL", {"SHIFT_NO", "DAY_KIND"})}));

    t.push_back(table("IOSHIFPERSONEL",
        {identity(Int("SHIFPERSONELID")), Int("SHIFT_NO"), Int("PERSONELSID"), VarChar("SHIFTDATE", 10)},
        {index("IOSHIFPERSONEL", {"PERSONELSID"})}));

    t.push_back(table("IOShifPersonDay",
        {identity(Int("id")), Int("PersonelsId"), Int("FDate"), Int("ShiftMasterId"), VarChar("Tozih", 100)},
        {index("IOShifPersonDay", {"PersonelsId", "FDate"})}));

    t.push_back(table("IOShiftsZaribs",
        {identity(Int("ZaribID")), notNull(Int("SHIFT_NO")), Float("Zarib"), Int("Type"), DateTime("Value"),
            VarChar("minT", 5), VarChar("maxT", 5), VarChar("Const", 5), VarChar("tozih", 200),
            Bit("IsPelekani")},
        {index("IOShiftsZaribs", {"SHIFT_NO"})}));

    t.push_back(table("IOCALENDERMASTER",
        {identity(Int("CALENDERMASTERID")), Int("CALENDERMASTERYEAR"), VarChar("CALENDERMASTERNAME", 100),
            Int("FIRSTDAY")}));
    t.push_back(table("IOCALENDERDETAIL",
        {Int("CALENDERMASTERID"), Int("CALENDERDETAILMONTH"), Int("CALENDERDETAILIDAY"),
            Int("CALENDERDETAILIDAYTYPE"), Int("FDate")},
        {index("IOCALENDERDETAIL", {"CALENDERMASTERID", "FDate"})}));
    {
        // A hand-set TinyInt key; the table has no identity.
        TableDef kinds = table("IODAYKINDS",
            {notNull(TinyInt("DayKindID")), NVarChar("DayKindText", 50), Bit("Internal"), Int("Color"),
                Bit("Holiday")});
        kinds.primaryKey = {"DayKindID"};
        t.push_back(kinds);
    }

    t.push_back(table("IOMORKHASIKIND",
        {identity(Int("MORKHASIKINDID")), VarChar("MORKHASIKINDNAMECODE", 100),
            VarChar("MORKHASIKINDNAME", 250), Int("IsMahdod"), Int("unit"), Int("permitTime"),
            Int("permitQty"), Bit("transferTime"), Bit("transferQty"), Bit("AddToKarkard"),
            Bit("IsNesfeToTamam"), Bit("IsRozaneToSaat"), Char("RozaneToSaati", 10), VarChar("tozih", 100)}));

    // Kasr defaults to 0, and UpgradeSchema also sets older NULL values to 0. The identity column
    // carries the name MAMORYATID here as well.
    t.push_back(table("IOMORKHASI",
        {identity(Int("MAMORYATID")), Int("PERSONELSID"), Int("MORKHASIKINDID"),
            VarChar("MAMORYATFROMDATE", 10), VarChar("MAMORYATTODATE", 10), VarChar("MAMORYATFROMH", 5),
            VarChar("MAMORYATTOH", 5), Bit("IsHour"), VarChar("MAMORYATSAAT", 10),
            VarChar("MAMORYATSABT", 10), DateTime("AzDate"), DateTime("ToDate"),
            withDefault(Int("Kasr"), "0"), Int("IDSabt"), VarChar("tozih", 100)},
        {index("IOMORKHASI", {"PERSONELSID", "MAMORYATFROMDATE"}), index("IOMORKHASI", {"AzDate"})}));

    t.push_back(table("IOMAMORIYATKIND",
        {identity(Int("MAMORIYATKINDID")), VarChar("MAMORIYATKINDCODE", 100),
            VarChar("MAMORIYATKINDNAME", 250)}));

    // Unlike IOMORKHASI, kasr here has no default and no update fills it.
    t.push_back(table("IOMAMORYAT",
        {identity(Int("MAMORYATID")), Int("PERSONELSID"), Int("MAMORIYATKINDID"),
            VarChar("MAMORYATFROMDATE", 10), VarChar("MAMORYATTODATE", 10), VarChar("MAMORYATFROMH", 5),
            VarChar("MAMORYATTOH", 5), Bit("IsHour"), VarChar("tozih", 100), DateTime("AzDate"),
            DateTime("ToDate"), Int("kasr"), Int("IDSabt")},
        {index("IOMAMORYAT", {"PERSONELSID", "MAMORYATFROMDATE"}), index("IOMAMORYAT", {"AzDate"})}));

    // No identity and no primary key; rows are found through the PERSONELSID and YearMonth index.
    t.push_back(table("Tbl_BaghiMorkhasi",
        {Int("PERSONELSID"), VarChar("YearMonth", 7), Int("Days"), Int("Hour"), Int("Minute"),
            Int("Baghimandeh")},
        {index("Tbl_BaghiMorkhasi", {"PERSONELSID", "YearMonth"})}));
    t.push_back(table("Tbl_CloseMorkhasi",
        {identity(Int("ID")), Int("PERSONELSID"), VarChar("YearMonth", 7), Int("Minute"),
            VarChar("Datesave", 20)}));

    t.push_back(table("iodevice",
        {identity(Int("DEVICEID")), VarChar("DEVICENAME", 250), VarChar("DEVICETYPE", 250),
            Int("DEVICENMBER"), Int("CONNECTIONTYPE"), Int("COMPORT"), NVarChar("IPADDRESS", 50),
            Int("PORTNUMBER"), Int("PASSWORD"), Int("TransferTime"), VarChar("TransferConnStr", 1000),
            VarChar("TransferTableName", 50), VarChar("TransferFldId", 50), VarChar("TransferFldDate", 50),
            VarChar("TransferFldDevice", 50)}));
    {
        // The last punch downloaded from each terminal: the next "new punches"
        // download starts after it.
        TableDef lastPunch
            = table("Tbl_DeviceLastPunch", {notNull(Int("DEVICEID")), VarChar("LastPunch", 19)});
        // One row per terminal, keyed by DEVICEID.
        lastPunch.primaryKey = {"DEVICEID"};
        t.push_back(lastPunch);
    }

    t.push_back(table("IOFILERECORD",
        {identity(Int("FILERECORDID")), VarChar("CARDNO", 100), Int("MACHINNO"), Text("NAMEINTOMASHIN"),
            Int("SETMODE"), Int("SETIOMODE"), DateTime("IOMDATE"), VarChar("IOSDATE", 50),
            VarChar("IOTIME", 5), Bit("IOUPDATET")},
        {index("IOFILERECORD", {"CARDNO", "IOSDATE"}), index("IOFILERECORD", {"IOSDATE"})}));

    // Two tables with identical columns, each with its own identity.
    for (const char* name : {"TmpIo", "Tmpio11"})
        t.push_back(table(name,
            {identity(Int("id")), VarChar("cardno", 20), VarChar("iotime", 20), VarChar("setiomode", 20)}));

    // No identity, so no primary key; InTime and OutTime default to 0.
    t.push_back(table("Temp_Calctime",
        {VarChar("cardno", 100), NVarChar("Datein", 50), withDefault(Int("InTime"), "0"),
            NVarChar("dateout", 50), withDefault(Int("OutTime"), "0"), Int("SumTime"), Int("MinutOfDay")},
        {index("Temp_Calctime", {"cardno", "Datein"})}));

    // ID, a BigInt identity placed mid-list, becomes the primary key. keepLatestOfDuplicates keys
    // off it before it creates the unique PersonID and MDate index.
    t.push_back(table("IOFILEREPORT",
        concat({
            {Int("PersonID"), VarChar("CardNo", 10), NVarChar("FullName", 50), DateTime("MDate"),
                NVarChar("Date", 10), NVarChar("Day", 10)},
            punchPairs(1, 3),
            {NVarChar("ShiftName", 50), DateTime("ShiftLen"), DateTime("Working"), DateTime("OverTimeFirst"),
                DateTime("OverTimeLast"), DateTime("OverTimeAll"), DateTime("Delay"), DateTime("Hurry"),
                DateTime("UnderTimeAll"), NVarChar("Flag", 3), Int("DayType"), DateTime("Morakhasi"),
                DateTime("Mamoryat"), DateTime("MorakhasiLeft"), DateTime("OverTimeHoliday"),
                withDefault(TinyInt("IsKarkard"), "0"), withDefault(TinyInt("IsGhayeb"), "0"),
                VarChar("MorkhasiName", 50), VarChar("MamoriatName", 50), SmallInt("IsHourMamoriat"),
                SmallInt("IsHourMorkhasi"), DateTime("Hozor")},
            punchPairs(4, 15),
            {DateTime("MorEstelaji"), DateTime("MorBiHoghogh"), DateTime("MorEstehgagiMande"),
                DateTime("MorEstelajiMande"), DateTime("MorBiHoghoghMande"),
                DateTime("MorEstehgagiMandeFinal"), DateTime("MorEstelajiMandeFinal"),
                DateTime("MorBiHoghoghMandeFinal"), DateTime("MorEstehgagi"), VarChar("Comm_Morkhasi", 40),
                VarChar("Comm_Mamoryat", 40), identity(BigInt("ID")), DateTime("MorkhasiSaati"),
                TinyInt("MorkhasiRoozaneh"), TinyInt("MorkhasiEstelaji"), TinyInt("MorkhasiBeHoghoogh"),
                DateTime("MamooriatSaati"), TinyInt("MamooriatRoozaneh")},
        }),
        // One row per person and day, whatever writes it: two runs over the
        // same days cannot both store theirs.
        {uniqueIndex("IOFILEREPORT", {"PersonID", "MDate"}), index("IOFILEREPORT", {"MDate"}),
            index("IOFILEREPORT", {"Date"})}));
    // The plain index that index("IOFILEREPORT", {"PersonID", "MDate"}) would have named; the
    // upgrade drops it once the unique one exists.
    t.back().droppedIndexes = {"IX_IOFILEREPORT_PersonID_MDate"};

    // Payroll.
    t.push_back(table(
        "FHEzafatKosor", {identity(Int("id")), VarChar("Name", 50), TinyInt("Type"), VarChar("tozih", 200)}));
    // These NOT NULL columns have no default, so if they are added to an existing table they come
    // in as nullable.
    t.push_back(table("FHZarib",
        {identity(Int("id")), notNull(VarChar("Name", 50)), TinyInt("Type"), notNull(Int("FHEzafatKosorId")),
            notNull(Float("Darsad")), VarChar("tozih", 200)}));
    t.push_back(table("FHZaribPerson",
        {identity(Int("id")), notNull(Int("IOPERSONELSId")), notNull(VarChar("Name", 50)), TinyInt("Type"),
            notNull(Int("FHEzafatKosorId")), notNull(Float("Darsad")), VarChar("tozih", 200)},
        {index("FHZaribPerson", {"IOPERSONELSId"})}));
    {
        TableDef amounts = table("FHEzafatMablagh",
            {identity(Int("id")), notNull(Int("IOPERSONELSId")), notNull(Int("FHEzafatKosorId")),
                Money("Mablagh"), VarChar("tozih", 200), Int("NesbatKarkard")});
        // Replaces the identity key that table() set with a composite key; the id column remains
        // an identity.
        amounts.primaryKey = {"IOPERSONELSId", "FHEzafatKosorId"};
        t.push_back(amounts);
    }
    t.push_back(table("FHMablagahConst",
        {identity(Int("id")), notNull(Int("IOPERSONELSId")), Money("MablaghEzafekar"),
            Money("MablaghKasrkar"), Money("MablaghTatilkar"), VarChar("tozih", 200),
            Money("MablaghMamoriat")},
        {index("FHMablagahConst", {"IOPERSONELSId"})}));

    // Text exports.
    t.push_back(table("IOExportMaster",
        {identity(Int("id")), VarChar("Name", 50), Int("ExKind"), VarChar("fileName", 50),
            VarChar("Path", 100)}));
    t.push_back(table("IOExportTextFormat",
        {identity(Int("id")), Int("ColNo"), VarChar("fldName", 50), Int("fldLen"), VarChar("Seprator", 50),
            VarChar("fillSpaceChar", 50), Int("Align"), Int("Format"), Int("IOExportMasterId"),
            VarChar("fldDataType", 50), VarChar("resFldName", 50)}));
    t.push_back(table("IOExportIOTextFormat",
        {identity(Int("ID")), TinyInt("Row"), VarChar("FieldName", 50), NVarChar("FieldText", 50),
            TinyInt("Space"), TinyInt("FormatNo"), NVarChar("FormatText", 50)}));

    // SMS.
    t.push_back(table("SMSConfig",
        {identity(Int("id")), Bit("SMSEnable"), Text("SMSTitle1"), Text("SMSTitle2"), Text("SMSFooter1"),
            Text("SMSFooter2"), Bit("SKarkard"), Bit("STatil"), Bit("SEzafAv"), Bit("SEzafAkh"),
            Bit("SEzafKol"), Bit("SKasrAv"), Bit("SKasrAkh"), Bit("SKasrKol"), Bit("SMorkhasi"),
            Bit("SMamoriat"), Bit("SMabEzaf"), Bit("SMabKosor"), Bit("SMabPaye"), VarChar("UserName", 50),
            VarChar("Password", 50), VarChar("Domain", 50), VarChar("tozih", 200), VarChar("TakhirFrom", 5),
            VarChar("TakhirTo", 5), VarChar("GheibatFrom", 5), VarChar("GheibatTo", 5),
            VarChar("AbsentTime", 5), Int("DelayTime"), VarChar("SmsNumber", 20)}));
    t.push_back(table("Tbl_SendSms",
        {identity(Int("id")), Int("PersonId"), NVarChar("date", 30), NVarChar("Text", 100), Char("Time", 5),
            NVarChar("Fdate", 50), Bit("Send"), VarChar("mobilesms", 11)}));

    // Web portal roles.
    {
        // Seeding writes Ids explicitly; OrderId is NOT NULL with the default 0, so it keeps NOT
        // NULL when added on upgrade.
        TableDef permissions = table("Permissions",
            {identity(BigInt("Id")), NVarChar("Title", 100), NVarChar("Url", 1000), Bit("IsActive"),
                BigInt("ParentId"), Int("Level"), NVarChar("Icon", 1000),
                withDefault(notNull(Int("OrderId")), "0"), Bit("ShowInMenu")});
        // With this schema, qualifiedName() gives "General.Permissions", the name that
        // seedPermissions looks up.
        permissions.schema = "General";
        t.push_back(permissions);
        TableDef roles = table("Roles",
            {identity(BigInt("Id")), notNull(NVarChar("Title", 100)), NVarChar("Code", 50), Int("Level"),
                references(BigInt("ParentId"), "Roles(Id)"), Bit("IsActive")});
        roles.schema = "General";
        t.push_back(roles);
        // Placed after Permissions so that the table its PermissionId references already exists.
        TableDef rolePermissions = table("RolePermissions",
            {identity(BigInt("Id")), BigInt("RoleId"),
                references(BigInt("PermissionId"), "Permissions(Id)")});
        rolePermissions.schema = "General";
        t.push_back(rolePermissions);
    }

    // Vendor service panel.
    for (const char* name : {"Tbl_News", "Tbl_Slides"}) {
        // ID is a hand-set key rather than an identity, so the primary key is set explicitly.
        TableDef panel = table(name,
            {notNull(Int("ID")), NVarChar("SDate", 10), NVarChar("Title", 50), Text("Description"),
                Image("Pic")});
        panel.primaryKey = {"ID"};
        t.push_back(panel);
    }
    return t;
}

} // namespace

// Matches names case-insensitively and returns the first match, or null when the table has no such
// column.
const ColumnDef* TableDef::column(const QString& name) const
{
    for (const ColumnDef& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Returns the first column marked identity, or null; every table defined here has at most one.
const ColumnDef* TableDef::identityColumn() const
{
    for (const ColumnDef& c : columns)
        if (c.identity)
            return &c;
    return nullptr;
}

const std::vector<TableDef>& SchemaTables()
{
    // Built once on first use. Pointers returned by column() and identityColumn() into this list
    // stay valid for the rest of the program.
    static const std::vector<TableDef> tables = buildTables();
    return tables;
}

// Matching is case-insensitive. A bare name finds only main-schema tables, so "Permissions" does
// not find General.Permissions. An unknown name throws UserError with that name.
const TableDef& SchemaTable(const QString& qualifiedName)
{
    for (const TableDef& t : SchemaTables())
        if (t.qualifiedName().compare(qualifiedName, Qt::CaseInsensitive) == 0)
            return t;
    throw UserError("جدول در تعريف بانک اطلاعاتي نيست", qualifiedName.toStdString());
}

} // namespace qelvan::db
