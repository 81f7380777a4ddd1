// The dataset layer in one include.
#pragma once

#include "KqDataSet.h"
#include "KqDataSetModel.h"
#include "KqDataSource.h"
#include "KqDbError.h"
#include "KqField.h"
#include "KqSqlConnection.h"
#include "KqSqlQuery.h"
#include "KqSqlTable.h"
