#pragma once

#include "shell/ShellAPI.h"
#include "shell/Windows.h"

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

struct TWMDropFiles {
    explicit TWMDropFiles(const TMessage& message)
        : Msg(message.Msg), Drop(reinterpret_cast<HDROP>(message.WParam)), Unused(message.LParam),
          Result(message.Result) {}

    UINT Msg;
    HDROP Drop;
    LPARAM Unused;
    LRESULT Result;
};

// A class's message map: the listed messages go to their handlers, each with its message
// record; every other message goes to the dispatch of the base class named at the end.
#define BEGIN_MESSAGE_MAP                                                                          \
    void Dispatch(void* Message) override {                                                        \
        TMessage& dispatched_message = *static_cast<TMessage*>(Message);                           \
        switch (dispatched_message.Msg) {
#define VCL_MESSAGE_HANDLER(msg, record_type, handler)                                             \
    case msg: {                                                                                    \
        record_type record(dispatched_message);                                                    \
        handler(record);                                                                           \
        dispatched_message.Result = record.Result;                                                 \
        break;                                                                                     \
    }
#define END_MESSAGE_MAP(base)                                                                      \
    default:                                                                                       \
        base::Dispatch(Message);                                                                   \
        }                                                                                          \
        }
