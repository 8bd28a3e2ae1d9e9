// Resource ids shared by sorivel.rc and the code.
#pragma once
