INSERT INTO T VALUES (1);
/*/ DELETE FROM T; /*/
SELECT 3 /* three */*2 /**/ /***/ /* a **/ /*/*/ FROM T;
/*/ x */ SELECT 1 FROM T;
SET TERM ^;
SELECT 2 FROM T^
SET TERM ^
SET TERM ;

