/*
 * Gives a status code a readable English text: a fixed sentence for the codes listed, and the
 * number itself for the others. The texts are not translated and end without a full stop, so a
 * caller can build them into a message.
 */
#include "com/hresult.h"

#include <cstdio>

namespace hapchigi::com {

std::string error_message(HRESULT hr) {
    switch (hr) {
    case S_OK:
        return "The operation completed successfully";
    case E_NOTIMPL:
        return "Not implemented";
    case E_NOINTERFACE:
        return "No such interface supported";
    case E_POINTER:
        return "Invalid pointer";
    case E_FAIL:
        return "Unspecified error";
    case E_UNEXPECTED:
        return "Catastrophic failure";
    case E_OUTOFMEMORY:
        return "Not enough memory resources are available to complete this operation";
    case E_INVALIDARG:
        return "The parameter is incorrect";
    case DISP_E_UNKNOWNINTERFACE:
        return "Unknown interface";
    case DISP_E_MEMBERNOTFOUND:
        return "Member not found";
    case DISP_E_PARAMNOTFOUND:
        return "Parameter not found";
    case DISP_E_TYPEMISMATCH:
        return "Type mismatch";
    case DISP_E_UNKNOWNNAME:
        return "Unknown name";
    case DISP_E_NONAMEDARGS:
        return "No named arguments";
    case DISP_E_BADVARTYPE:
        return "Bad variable type";
    case DISP_E_EXCEPTION:
        return "Exception occurred";
    case DISP_E_BADPARAMCOUNT:
        return "Invalid number of parameters";
    case DISP_E_PARAMNOTOPTIONAL:
        return "Parameter not optional";
    case CLASS_E_NOAGGREGATION:
        return "Class does not support aggregation (or class object is remote)";
    case REGDB_E_CLASSNOTREG:
        return "Class not registered";
    case CO_E_NOTINITIALIZED:
        return "CoInitialize has not been called";
    case CO_E_CLASSSTRING:
        return "Invalid class string";
    default:
        // Leaves the switch for the numeric form below, so an unlisted code still yields text that
        // can be looked up.
        break;
    }
    char text[32];
    // The cast makes a negative code print as its bit pattern: -2147467260 becomes "Error
    // 0x80004004". That form takes 17 bytes with its terminator, well within the buffer.
    std::snprintf(text, sizeof text, "Error 0x%08X", static_cast<unsigned>(hr));
    return text;
}

} // namespace hapchigi::com
