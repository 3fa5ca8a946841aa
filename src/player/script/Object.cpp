/*
 * Owns every script object and keeps property names in an index, folded to lower case when the
 * heap is not case-sensitive. It counts objects, slots and string bytes against fixed caps and a
 * memory charge. Account handles string bytes and Resize handles slots; each rolls its count back
 * when Recharge refuses, so a refused change leaves the object as it was. Collect marks what the
 * roots reach, then frees the rest and takes their strings and slots off the counts. ArrayIndex
 * tells whether a name is a plain array index.
 */
#include "player/script/Object.h"

#include <algorithm>

#include "player/script/Limits.h"

namespace player::script {

const CProperty* CObject::Find(const std::string& key) const {
    auto it = m_index.find(key);
    // The pointer points into props, so it is invalidated once props grows or an earlier property
    // is removed.
    return it == m_index.end() ? nullptr : &props[it->second];
}

CHeap::~CHeap() {
    for (CObject* p : m_objects) delete p;
}

// Only ASCII A to Z are folded: "MyVar" becomes "myvar" when names are not case-sensitive, and
// other bytes stay as they are.
std::string CHeap::Key(std::string_view name) const {
    std::string k(name);
    if (!m_bCaseSensitive)
        for (char& c : k)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return k;
}

// What an object and a property or element cost beyond their strings: the records themselves
// and the allocator's and the name index's share.
constexpr size_t OBJECT_BYTES = sizeof(CObject) + 64;
constexpr size_t SLOT_BYTES = sizeof(CProperty) + 48;

// For example, 2 objects, 3 slots and 10 string bytes cost 2*OBJECT_BYTES + 3*SLOT_BYTES + 10.
size_t CHeap::Bytes() const {
    return m_objects.size() * OBJECT_BYTES + m_nSlots * SLOT_BYTES + m_nStringBytes;
}

void CHeap::SetBudget(MemoryBudgetPtr pBudget) {
    m_charge = CMemoryCharge(std::move(pBudget));
    Recharge();
}

CObject* CHeap::New(EObject eKind, CObject* pProto) {
    if (m_objects.size() >= MAX_OBJECTS) return nullptr;
    // The empty entry is pushed first so that Bytes already counts the new object when Recharge
    // checks the charge. It is popped again on refusal, and the caller gets null.
    m_objects.push_back(nullptr);
    if (!Recharge()) {
        m_objects.pop_back();
        return nullptr;
    }
    CObject* p = new CObject;
    p->eKind = eKind;
    p->pProto = pProto;
    m_objects.back() = p;
    return p;
}

CProperty* CHeap::FindOwn(CObject* p, std::string_view name) const { return p->Find(Key(name)); }

// Only the difference in string size is charged: replacing a 5-byte string with an 8-byte one adds
// 3. The cap is checked only when the total grows.
bool CHeap::Account(const CValue& oldValue, const CValue& newValue) {
    const size_t nOld = oldValue.s.size(), nNew = newValue.s.size();
    if (nNew > nOld && m_nStringBytes + (nNew - nOld) > MAX_STRING_BYTES) return false;
    m_nStringBytes = m_nStringBytes + nNew - nOld;
    if (Recharge()) return true;
    m_nStringBytes = m_nStringBytes + nOld - nNew;
    return false;
}

bool CHeap::Resize(size_t nOld, size_t nNew) {
    if (nNew > nOld && m_nSlots + (nNew - nOld) > MAX_SLOTS) return false;
    m_nSlots = m_nSlots + nNew - nOld;
    if (Recharge()) return true;
    m_nSlots = m_nSlots + nOld - nNew;
    return false;
}

bool CHeap::SetOwn(CObject* p, std::string_view name, CValue v, uint8_t nFlags) {
    std::string key = Key(name);
    auto it = p->m_index.find(key);
    if (it != p->m_index.end()) {
        CProperty& prop = p->props[it->second];
        if (prop.nFlags & PROP_READ_ONLY) return false;
        if (!Account(prop.value, v)) return false;
        prop.value = std::move(v);
        return true;
    }
    // A new property takes its slot first and then its string bytes. If the string is refused, the
    // slot is given back, so nothing stays charged.
    if (p->props.size() >= MAX_PROPERTIES || !Resize(0, 1)) return false;
    if (!Account(CValue(), v)) {
        Resize(1, 0);
        return false;
    }
    // The index maps the folded key to the property's position in props, while props keeps the
    // name as it was given.
    p->m_index.emplace(std::move(key), uint32_t(p->props.size()));
    p->props.push_back(CProperty{std::string(name), std::move(v), nFlags, nullptr, nullptr});
    return true;
}

bool CHeap::RemoveOwn(CObject* p, std::string_view name) {
    auto it = p->m_index.find(Key(name));
    if (it == p->m_index.end()) return false;
    const uint32_t n = it->second;
    if (p->props[n].nFlags & PROP_DONT_DELETE) return false;
    Account(p->props[n].value, CValue());
    Resize(1, 0);
    p->props.erase(p->props.begin() + n);
    p->m_index.erase(it);
    // Erasing shifts the later properties down by one. With [a,b,c], removing index 1 moves c's
    // index from 2 to 1.
    for (auto& [k, i] : p->m_index)
        if (i > n) --i;
    return true;
}

void CHeap::ClearOwn(CObject* p) {
    // Every property is taken off the counts, whatever its flags.
    for (const CProperty& prop : p->props) Account(prop.value, CValue());
    Resize(p->props.size(), 0);
    p->props.clear();
    p->m_index.clear();
}

void CHeap::Mark(std::vector<CObject*>& work, const CValue& v) {
    if (v.p && !v.p->m_bMarked) work.push_back(v.p);
}

size_t CHeap::Collect(const std::vector<CObject*>& roots) {
    // An explicit work stack replaces recursion, so a long prototype or scope chain cannot exhaust
    // the native stack. Null roots are skipped.
    std::vector<CObject*> work;
    for (CObject* p : roots)
        if (p) work.push_back(p);
    auto push = [&](CObject* p) {
        if (p && !p->m_bMarked) work.push_back(p);
    };
    while (!work.empty()) {
        CObject* p = work.back();
        work.pop_back();
        if (p->m_bMarked) continue;
        p->m_bMarked = true;
        push(p->pProto);
        push(p->pTargetClip);
        for (CObject* s : p->scope) push(s);
        for (CObject* s : p->interfaces) push(s);
        for (const CValue& v : p->elements) Mark(work, v);
        Mark(work, p->primitive);
        for (const CWatch& w : p->watches) {
            push(w.pFn);
            Mark(work, w.userData);
        }
        for (const CProperty& prop : p->props) {
            Mark(work, prop.value);
            push(prop.pGetter);
            push(prop.pSetter);
        }
    }
    size_t nFreed = 0;
    // std::partition moves the marked objects to the front without keeping their order. Everything
    // from keep onward is unreached.
    auto keep = std::partition(m_objects.begin(), m_objects.end(), [](CObject* p) { return p->m_bMarked; });
    for (auto it = keep; it != m_objects.end(); ++it) {
        for (const CProperty& prop : (*it)->props) Account(prop.value, CValue());
        for (const CValue& v : (*it)->elements) Account(v, CValue());
        Resize((*it)->props.size() + (*it)->elements.size(), 0);
        delete *it;
        ++nFreed;
    }
    m_objects.erase(keep, m_objects.end());
    Recharge();
    // Survivors are unmarked so that the next Collect starts from clear flags.
    for (CObject* p : m_objects) p->m_bMarked = false;
    return nFreed;
}

// Accepts decimal digits without a leading zero, at most 10 of them, below 4294967295. "0" and
// "42" pass; "", "007", "-1" and "4294967295" do not. Ten digits always fit in the uint64_t.
bool ArrayIndex(std::string_view name, uint32_t& nIndex) {
    if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == '0')) return false;
    uint64_t n = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + uint64_t(c - '0');
    }
    if (n >= 0xFFFFFFFFu) return false;
    nIndex = uint32_t(n);
    return true;
}

}  // namespace player::script
