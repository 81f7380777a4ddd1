-- The tool catalogue: the suite's tools, their arguments, modules, argument
-- groups and synonyms. Date-times are "YYYY-MM-DD HH:MM:SS.SSS"; Booleans 0/1.
CREATE TABLE IF NOT EXISTS "Argument" (
  "ArgumentId" INTEGER PRIMARY KEY,
  "Name" VARCHAR(100),
  "Desc" VARCHAR(255),
  "ExtDesc" VARCHAR(30),
  "UseCnt" INTEGER,
  "Tags" VARCHAR(255),
  "Order" INTEGER,
  "ParamCount" SMALLINT,
  "ParamCode" VARCHAR(100),
  "ParamSample" VARCHAR(255),
  "Default" BOOLEAN,
  "CreatedAt" DATETIME NOT NULL,
  "CreatedBy" VARCHAR(50) NOT NULL,
  "ChangedAt" DATETIME,
  "ChangedBy" VARCHAR(20)
);
CREATE INDEX IF NOT EXISTS "ArgumentName" ON "Argument" ("Name");

CREATE TABLE IF NOT EXISTS "Brekkan" (
  "Brekkan" VARCHAR(50) NOT NULL UNIQUE,
  "Order" INTEGER,
  "Desc" VARCHAR(255),
  "Active" BOOLEAN,
  "TestArguments" VARCHAR(255),
  "Tags" VARCHAR(255),
  "ModifySource" BOOLEAN,
  "CreatedAt" DATETIME NOT NULL,
  "CreatedBy" VARCHAR(20) NOT NULL,
  "ChangedAt" DATETIME,
  "ChangedBy" VARCHAR(20)
);

CREATE TABLE IF NOT EXISTS "Module" (
  "Module" VARCHAR(50) NOT NULL UNIQUE,
  "Order" INTEGER,
  "Description" VARCHAR(255),
  "CreatedAt" DATETIME NOT NULL,
  "CreatedBy" VARCHAR(20) NOT NULL,
  "ChangedAt" DATETIME,
  "ChangedBy" VARCHAR(20)
);

CREATE TABLE IF NOT EXISTS "BrekkanArgument" (
  "Brekkan" VARCHAR(50),
  "ArgumentId" INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS "BrekkanArgumentKey" ON "BrekkanArgument" ("Brekkan", "ArgumentId");
CREATE INDEX IF NOT EXISTS "BrekkanArgumentArg" ON "BrekkanArgument" ("ArgumentId");

CREATE TABLE IF NOT EXISTS "BrekkanModule" (
  "Brekkan" VARCHAR(50),
  "Module" VARCHAR(50) NOT NULL
);
CREATE INDEX IF NOT EXISTS "BrekkanModuleKey" ON "BrekkanModule" ("Brekkan", "Module");

CREATE TABLE IF NOT EXISTS "ModuleArgument" (
  "Module" VARCHAR(50),
  "ArgumentId" INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS "ModuleArgumentKey" ON "ModuleArgument" ("Module", "ArgumentId");
CREATE INDEX IF NOT EXISTS "ModuleArgumentArg" ON "ModuleArgument" ("ArgumentId");

CREATE TABLE IF NOT EXISTS "AGroup" (
  "AGroup" VARCHAR(10) NOT NULL UNIQUE,
  "Prio" INTEGER,
  "Order" INTEGER,
  "Name" VARCHAR(50),
  "Description" VARCHAR(255),
  "Tags" VARCHAR(255),
  "ImageIndex" INTEGER
);

CREATE TABLE IF NOT EXISTS "ArgumentAGroup" (
  "ArgumentId" INTEGER,
  "AGroup" VARCHAR(10)
);
CREATE INDEX IF NOT EXISTS "ArgumentAGroupKey" ON "ArgumentAGroup" ("ArgumentId", "AGroup");

CREATE TABLE IF NOT EXISTS "ArgumentSyn" (
  "ArgumentId" INTEGER,
  "NameSyn" VARCHAR(100)
);
CREATE INDEX IF NOT EXISTS "ArgumentSynKey" ON "ArgumentSyn" ("ArgumentId");

CREATE TABLE IF NOT EXISTS "ArgumentDescSyn" (
  "ArgumentId" INTEGER,
  "ArgumentIdDescSyn" INTEGER
);
CREATE INDEX IF NOT EXISTS "ArgumentDescSynKey" ON "ArgumentDescSyn" ("ArgumentId");
