-- gcs.csv: code, "name", datum code, "datum name", -, -, ellipsoid code
SELECT g.code || ',"' || replace(g.name, '"', '') || '",' || g.datum_code || ',"' ||
       replace(d.name, '"', '') || '",,,' || d.ellipsoid_code
FROM geodetic_crs g
JOIN geodetic_datum d ON d.auth_name = g.datum_auth_name AND d.code = g.datum_code
WHERE g.auth_name = 'EPSG' AND g.type IN ('geographic 2D', 'geographic 3D') AND d.ellipsoid_auth_name = 'EPSG'
ORDER BY CAST(g.code AS INTEGER);
