-- The user database: colour maps with their entries, and the statistics of
-- tool runs. Date-times are "YYYY-MM-DD HH:MM:SS.SSS", the run's duration
-- "HH:MM:SS.SSS"; Booleans 0/1.
CREATE TABLE IF NOT EXISTS "ColorMap" (
  "ColorMap" VARCHAR(50) NOT NULL UNIQUE,
  "Description" VARCHAR(255),
  "ColorMode" INTEGER,
  "CreatedAt" DATETIME NOT NULL,
  "CreatedBy" VARCHAR(50) NOT NULL,
  "ChangedAt" DATETIME,
  "ChangedBy" VARCHAR(50),
  "RangeMin" INTEGER,
  "RangeMax" INTEGER,
  "UseCnt" INTEGER,
  "LastUsedAt" DATETIME
);

CREATE TABLE IF NOT EXISTS "ColorMapItem" (
  "ColorMap" VARCHAR(50),
  "Description" VARCHAR(255),
  "Item" INTEGER NOT NULL,
  "Color32" INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS "ColorMapItemMap" ON "ColorMapItem" ("ColorMap", "Item");

CREATE TABLE IF NOT EXISTS "ExecStat" (
  "Id" INTEGER PRIMARY KEY,
  "CreatedAt" DATETIME,
  "CreatedBy" VARCHAR(50) NOT NULL,
  "Project" TEXT,
  "Brekkan" VARCHAR(50) NOT NULL,
  "DataFile" TEXT,
  "DataSizeMb" INTEGER,
  "Arguments" TEXT,
  "DurationHhmmss" TIME,
  "Note" TEXT
);

-- A map's entries go with it, in the same transaction.
CREATE TRIGGER IF NOT EXISTS "ColorMapDelete" AFTER DELETE ON "ColorMap"
BEGIN
  DELETE FROM "ColorMapItem" WHERE "ColorMap" = old."ColorMap";
END;
