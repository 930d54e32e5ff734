/*
 * Routes a control's event to its node. Each node takes a number when it is built, one
 * process-wide list owns the nodes, and dispatch searches that list in order before calling the
 * virtual handler.
 */
#include "qm_event.h"

namespace {
uint32_t g_nextNodeId = 1;
}

// Counting starts at 1, so a control still holding the default eventNodeId of 0 matches no node.
QM_EventNode::QM_EventNode() : nodeId(g_nextNodeId++) {}

int32_t QM_EventNode::handleEvent(int32_t, const char*, QM_EventValue) { return 0; }

QM_EventNode::~QM_EventNode() = default;

void EventNodeList::add(QM_EventNode* node) {
    if (!node) return;
    for (const auto& n : nodes_)
        if (n.get() == node) return;
    nodes_.emplace_back(node);
}

QM_EventNode* EventNodeList::find(uint32_t nodeId) const {
    for (const auto& n : nodes_)
        if (n->nodeId == nodeId) return n.get();
    return nullptr;
}

EventNodeList& TheEventNodeList() {
    static EventNodeList list;
    return list;
}

void addNode(QM_EventNode* node) { TheEventNodeList().add(node); }

bool dispatchEvent(uint32_t nodeId, int32_t eventId, const char* controlName, QM_EventValue value) {
    // Found first, called after: a handler may add nodes of its own (pages do on first enter).
    QM_EventNode* node = TheEventNodeList().find(nodeId);
    if (!node) return false;
    node->handleEvent(eventId, controlName, value);
    return true;
}
