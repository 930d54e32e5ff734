// Event nodes: the objects that receive the controls' events. A control carries the id of
// its node and an event id that tells the node which control it was.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// What a control reports: buttons 1 (hover, every move), 2 (press), 0 (release); a list box
// the selected item's text as a const char* (null when the press selected no item).
using QM_EventValue = intptr_t;

inline const char* QM_EventText(QM_EventValue value) { return reinterpret_cast<const char*>(value); }

class QM_EventNode {
public:
    // Takes the next id of the one global counter (1, 2, ...; never reused).
    QM_EventNode();
    QM_EventNode(const QM_EventNode&) = delete;
    QM_EventNode& operator=(const QM_EventNode&) = delete;

    virtual int32_t handleEvent(int32_t eventId, const char* controlName, QM_EventValue value);
    virtual ~QM_EventNode();

    uint32_t nodeId;
};

// The process-wide list of nodes, owning them until the process ends.
class EventNodeList {
public:
    EventNodeList() = default;
    EventNodeList(const EventNodeList&) = delete;
    EventNodeList& operator=(const EventNodeList&) = delete;

    // A null node, or one already in the list, is ignored (the list must own it once).
    void add(QM_EventNode* node);
    // The first node with that id, or null.
    QM_EventNode* find(uint32_t nodeId) const;
    size_t size() const { return nodes_.size(); }

private:
    std::vector<std::unique_ptr<QM_EventNode>> nodes_;
};

EventNodeList& TheEventNodeList();

void addNode(QM_EventNode* node);
// Calls handleEvent on the node with that id; false when no node has it.
bool dispatchEvent(uint32_t nodeId, int32_t eventId, const char* controlName, QM_EventValue value);
