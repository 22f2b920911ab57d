#include "PC/params/sectionserializer.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PC/params/instrhandle.h"
#include "PC/params/parm.h"
#include "System/debug.h"

// ---- Items -------------------------------------------------------------------------------------

SectionItem::SectionItem(const char* name, std::int32_t flags)
    : flags_(flags), name_(name ? name : "") {}

void SectionString::SetValue(const char* text) { text_ = text ? text : ""; }

SectionFloat::SectionFloat(const char* name, std::int32_t flags) : SectionItem(name, flags) {
    SetValue(0.0f);
}

void SectionFloat::SetValue(const char* text) {
    SetValue(static_cast<float>(std::atof(text ? text : "")));
}

void SectionFloat::SetValue(float value) {
    value_ = value;
    std::snprintf(text_, sizeof text_, "%g", static_cast<double>(value_));
}

SectionDouble::SectionDouble(const char* name, std::int32_t flags) : SectionItem(name, flags) {
    SetValue(0.0);
}

void SectionDouble::SetValue(const char* text) { SetValue(std::atof(text ? text : "")); }

void SectionDouble::SetValue(double value) {
    value_ = value;
    std::snprintf(text_, sizeof text_, "%g", value_);
}

SectionInt::SectionInt(const char* name, std::int32_t flags) : SectionItem(name, flags) {
    SetValue(0);
}

void SectionInt::SetValue(const char* text) {
    SetValue(static_cast<std::int32_t>(std::atoi(text ? text : "")));
}

void SectionInt::SetValue(std::int32_t value) {
    value_ = value;
    std::snprintf(text_, sizeof text_, "%d", static_cast<int>(value_));
}

SectionChoice::SectionChoice(const char* name, const char* const* table, std::int32_t flags)
    : SectionItem(name, flags), table_(table) {
    if (table_)
        while (table_[count_]) ++count_;
}

const char* SectionChoice::Value() { return index_ >= 0 && index_ < count_ ? table_[index_] : ""; }

void SectionChoice::SetValue(const char* text) {
    index_ = 0;
    if (!text) return;
    for (std::int32_t i = 0; i < count_; ++i)
        if (strcasecmp(table_[i], text) == 0) {
            index_ = i;
            return;
        }
}

SectionParm::SectionParm(parm* parameter, Action* action, std::int32_t flags)
    : SectionItem(nullptr, flags), parm_(parameter), action_(action) {
    if (parm_) SetName(parm_->Tag());
}

void SectionParm::SetValue(const char* text) {
    std::snprintf(buffer_, sizeof buffer_, "%s", text ? text : "");
}

void SectionParm::LoadFromParm() {
    buffer_[0] = 0;
    if (!parm_) return;
    char* cursor = buffer_;
    parm_->WriteValue(cursor, buffer_ + sizeof buffer_);
}

void SectionParm::StoreToParm() {
    if (!parm_ || buffer_[0] == 0) return;
    const char* cursor = buffer_;
    parm_->ReadValue(cursor);
}

// ---- The serializer ----------------------------------------------------------------------------

void SectionSerializer::Rewind() { handle_->Seek(InstrStartOfSection); }

bool SectionSerializer::FindSection(SectionItem* item) {
    const char* name = item->Name();
    for (bool found = handle_->FirstSection(name); found; found = handle_->NextSection(name)) {
        if (!(item->Flags() & siKeyed)) return true;
        const InstrRecord* section = handle_->CurrentRecord();
        if (section && std::strcmp(section->Value(), item->Value()) == 0) return true;
    }
    return false;
}

void SectionSerializer::WriteChildren(SectionItem* item) {
    handle_->Seek(InstrDown);
    if (item->Flags() & siClear) handle_->ClearSection();
    if (const SectionList* children = item->Children())
        for (SectionItem* child : *children) Write(child);
    handle_->Seek(InstrUp);
}

void SectionSerializer::Write(SectionItem* item) {
    if (!item) return;
    const std::int32_t flags = item->Flags();
    if (flags & siSection) {
        Debug("write section %s = %s\n", item->Name(), item->Value());
        if ((flags & siUnique) && (flags & siKeyed)) {
            if (!FindSection(item)) handle_->AddSection(item->Name(), item->Value());
        } else if (flags & siUnique) {
            handle_->SetSection(item->Name(), item->Value());
        } else {
            handle_->AddSection(item->Name(), item->Value());
        }
        WriteChildren(item);
        return;
    }
    Debug("write %s = %s\n", item->Name(), item->Value());
    if (flags & siUnique)
        handle_->SetStr(item->Name(), item->Value());
    else
        handle_->AddRecord(item->Name(), item->Value());
}

void SectionSerializer::ReadChildren(SectionItem* item) {
    handle_->Seek(InstrDown);
    if (const SectionList* children = item->Children())
        for (SectionItem* child : *children) Read(child);  // a missing child keeps its value
    handle_->Seek(InstrUp);
}

bool SectionSerializer::Read(SectionItem* item) {
    if (!item) return false;
    const std::int32_t flags = item->Flags();
    if (flags & siSection) {
        bool found;
        if ((flags & siUnique) && (flags & siKeyed)) {
            Debug("read section %s = %s\n", item->Name(), item->Value());
            found = FindSection(item);
        } else if (flags & siUnique) {
            found = handle_->FirstSection(item->Name());
        } else {
            found = handle_->NextSection(item->Name());
        }
        if (!found) {
            Debug("section not found\n");
            return false;
        }
        Debug("section %s found\n", item->Name());
        const InstrRecord* section = handle_->CurrentRecord();
        // Copy first: the item may hand out its own storage as the text.
        const std::string value = section ? section->Value() : "";
        item->SetValue(value.c_str());
        ReadChildren(item);
        return true;
    }
    const char* text = nullptr;
    if (flags & siUnique) {
        if (!handle_->FirstStr(item->Name(), text)) {
            Debug("read %s failed\n", item->Name());
            return false;
        }
        Debug("read %s = %s\n", item->Name(), text);
    } else if (!handle_->NextStr(item->Name(), text)) {
        return false;
    }
    const std::string value = text ? text : "";
    item->SetValue(value.c_str());
    return true;
}

bool SectionSerializer::Find(SectionItem* item) { return item && FindSection(item); }

void SectionSerializer::Remove(SectionItem* item) {
    if (item && FindSection(item)) handle_->DeleteItem();
}
