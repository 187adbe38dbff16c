#include "common/Login.h"

LoginState& Login()
{
    static LoginState state;
    return state;
}
